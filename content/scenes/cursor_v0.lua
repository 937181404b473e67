-- The normal cursor: the arrow, with its tip on the pointer.
objects = {
    { type = "Sprite", name = "arrow", filename = "cursor_arrow_png", X = 0, Y = 0 },
}
