-- The way onwards: the arrow pushes forward and back.
objects = {
    { type = "Sprite", name = "onward", filename = "cursor_door_png", X = -16, Y = -16,
      frames = { loop = 1, { 0, X = -16 }, { 10, X = -12 }, { 20, X = -16 } } },
}
