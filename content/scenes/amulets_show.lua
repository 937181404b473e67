-- The amulets button appearing: the locket drops in from above the screen's edge, swings and settles
-- where the button stands (20, 16) by frame 20.
objects = {
    { type = "Sprite", name = "locket_in", filename = "amulets_button_png", X = 20, Y = 16, Z = 10,
      PivotPointX = 64, PivotPointY = 10,
      frames = { loop = 0,
                 { 0, Y = -130, A = 0, angle = 0 },
                 { 6, Y = 26, A = 1, angle = 18 },
                 { 11, Y = 12, angle = -10 },
                 { 16, Y = 18, angle = 5 },
                 { 20, Y = 16, angle = 0 } } },
}
