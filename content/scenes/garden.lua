-- The garden's scene over its background: the flower bed dug up, shown once the trowel has turned up
-- the key.
objects = {
    { type = "Sprite", name = "dug_bed", filename = "views_sprites_lua", tablename = "garden_dug",
      X = 700, Y = 740, Z = 50, Enable = 0 },
}
