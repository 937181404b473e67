-- The garden's scene over its background: the flower bed dug up, shown once the trowel has turned up
-- the key.
objects = {
    -- The signpost to the hall of puzzles, by the hedge at the left.
    { type = "Sprite", name = "mg_sign", filename = "mg_sign_png", X = 60, Y = 440, Z = 40 },
    { type = "Sprite", name = "dug_bed", filename = "views_sprites_lua", tablename = "garden_dug",
      X = 700, Y = 740, Z = 50, Enable = 0 },
}
