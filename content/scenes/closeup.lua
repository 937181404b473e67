-- The chest's close-up: the lantern's light swells over the lock as the view opens, and a glint
-- crosses the chest, seen through a camera.
objects = {
    { type = "MovieCamera", name = "camera", X = 0, Y = 0,
      frames = { { 0 }, { 48, X = 20 } }, activation = { 0 } },
    { type = "Sprite", name = "lamplight", filename = "closeup_light_png", X = 312, Y = 184, Z = 20, scaleX = 6, scaleY = 6,
      frames = { { 0, X = 312, A = 0 }, { 24, X = 362, A = 1, bezierPosEnabled = 1, bezierX = 20 } } },
    { type = "ParticleFX", name = "comet", filename = "comet_fx", X = 300, Y = 300, Z = 10,
      frames = { { 0, X = 300 }, { 48, X = 700 } } },
}
