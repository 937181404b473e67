-- The hall's scene over its background: the shelf group with the two things to find on it (the box
-- on the plank, the trowel leaning on the tool board), marked as the hidden items; the cupboard's open
-- doors, shown once the story opens it; a sparkle over the shelf.
objects = {
    { type = "Sprite", name = "cupboard_open", filename = "views_sprites_lua", tablename = "cupboard_open",
      X = 928, Y = 346, Z = 60, Enable = 0 },
    { name = "shelf", X = 600, Y = 200, Z = 50,
      children = {
          { type = "Sprite", name = "box", filename = "views_sprites_lua", tablename = "hall_box", X = 0, Y = 0 },
          { type = "Sprite", name = "strip", filename = "views_sprites_lua", tablename = "hall_trowel", X = 80, Y = -16 },
      },
      markers = { { name = "hidden_items", "shelf/box", "shelf/strip" } } },
    { type = "ParticleFX", name = "sparkle", filename = "do_action_fx", X = 640, Y = 220, Z = 5,
      frames = { loop = 1, { 0 }, { 48 } } },
}
