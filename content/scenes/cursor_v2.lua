-- The magnifier: its glass centred on the pointer, breathing slowly.
objects = {
    { type = "Sprite", name = "glass", filename = "cursor_magnifier_png", X = -12, Y = -12,
      frames = { loop = 1, { 0, scaleX = 1, scaleY = 1 }, { 12, scaleX = 1.1, scaleY = 1.1 }, { 24, scaleX = 1, scaleY = 1 } } },
}
