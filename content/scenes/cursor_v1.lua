-- The pointing hand: the finger tip on the pointer, nodding a little.
objects = {
    { type = "Sprite", name = "hand", filename = "cursor_hand_png", X = -12, Y = 0,
      frames = { loop = 1, { 0, Y = 0 }, { 8, Y = 2 }, { 16, Y = 0 } } },
}
