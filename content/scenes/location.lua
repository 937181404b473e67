-- A location: a floor of tiles, a shelf group with two objects to find, marked as the hidden items.
objects = {
    { type = "Sprite", name = "floor", filename = "demo_tile_png", Z = 100, scaleX = 16, scaleY = 12,
      R = 0.5, G = 0.4, B = 0.3 },
    { name = "shelf", X = 600, Y = 200, Z = 50,
      children = {
          { type = "Sprite", name = "box", filename = "demo_sprites_lua", tablename = "demo_tile", X = 0, Y = 0 },
          { type = "Sprite", name = "strip", filename = "demo_sprites_lua", tablename = "demo_strip", X = 80, Y = 10 },
      },
      markers = { { name = "hidden_items", "shelf/box", "shelf/strip" } } },
    { type = "ParticleFX", name = "sparkle", filename = "do_action_fx", X = 640, Y = 220, Z = 5,
      frames = { loop = 1, { 0 }, { 48 } } },
}
