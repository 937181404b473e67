-- The action cursor: the cog, turning about the pointer.
objects = {
    { type = "Sprite", name = "cog", filename = "cursor_gear_png", X = 0, Y = 0, PivotPointX = 16, PivotPointY = 16,
      frames = { loop = 1, { 0, angle = 0, X = -16, Y = -16 }, { 48, angle = 90, X = -16, Y = -16 } } },
}
