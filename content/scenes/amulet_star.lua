-- The star amulet in the small hollow below the others in the amulets' case: it sways a little and
-- its gold flares and dims like a star's twinkle.
objects = {
    { type = "Sprite", name = "star", filename = "amulet_star_png", X = 768, Y = 613, Z = 10,
      PivotPointX = 72, PivotPointY = 72,
      frames = { loop = 1, { 0, angle = 0, A = 1 }, { 30, angle = 4, A = 0.85 }, { 60, angle = 0, A = 1 },
                 { 90, angle = -4, A = 0.9 }, { 120, angle = 0, A = 1 } } },
}
