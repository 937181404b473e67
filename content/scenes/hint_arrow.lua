-- The arrow at the way to go: its tip on the scene's origin (the exit), it fades in, bobs towards
-- the exit four times and fades out again; at rest it is clear.
objects = {
    { type = "Sprite", name = "arrow", filename = "hint_arrow_png", X = -36, Y = -150, A = 0,
      frames = { { 0, Y = -150, A = 0 }, { 8, Y = -120, A = 1 }, { 20, Y = -146, A = 1 }, { 32, Y = -120, A = 1 },
                 { 44, Y = -146, A = 1 }, { 56, Y = -120, A = 1 }, { 68, Y = -146, A = 1 }, { 80, Y = -120, A = 1 },
                 { 92, Y = -146, A = 1 }, { 104, Y = -124, A = 0 } } },
}
