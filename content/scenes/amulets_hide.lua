-- The amulets button going away: the locket shrinks and fades where it stood, and is gone at frame 12.
objects = {
    { type = "Sprite", name = "locket_out", filename = "amulets_button_png", X = 20, Y = 16, Z = 10,
      PivotPointX = 64, PivotPointY = 72,
      frames = { loop = 0,
                 { 0, scaleX = 1, scaleY = 1, A = 1 },
                 { 12, scaleX = 0.2, scaleY = 0.2, A = 0 } } },
}
