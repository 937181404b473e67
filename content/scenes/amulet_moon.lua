-- The moon amulet in the right hollow of the amulets' case: it rocks gently and pales and brightens
-- like the moon behind thin clouds.
objects = {
    { type = "Sprite", name = "moon", filename = "amulet_moon_png", X = 894, Y = 419, Z = 10,
      PivotPointX = 96, PivotPointY = 96,
      frames = { loop = 1, { 0, angle = 0, A = 1 }, { 36, angle = -5, A = 0.8 }, { 72, angle = 0, A = 1 } } },
}
