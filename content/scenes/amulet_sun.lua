-- The sun amulet in its hollow of the amulets' case (the case's close-up lies at 440, 225): it turns a
-- little to and fro and its stone glints.
objects = {
    { type = "Sprite", name = "sun", filename = "amulet_sun_png", X = 594, Y = 419, Z = 10,
      PivotPointX = 96, PivotPointY = 96,
      frames = { loop = 1, { 0, angle = 0 }, { 48, angle = 6 }, { 96, angle = 0 } } },
}
