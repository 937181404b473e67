-- The tutorial box's arrow: the gilt arrow of 96 x 96, nudging toward its target and back twice a
-- second. The box turns the scene toward the target; the arrow's size is this first node's.
objects = {
    { type = "Sprite", name = "tutorial_arrow", filename = "tutorial_arrow_png", X = 0, Y = 0, Z = 5,
      frames = { loop = 1, { 0, X = -4 }, { 6, X = 8 }, { 12, X = -4 } } },
}
