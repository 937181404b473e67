-- The main menu's background scene: a tinted tiled backdrop, a glow that plays for ever and the title.
objects = {
    { type = "Sprite", name = "backdrop", filename = "demo_tile_png", X = 0, Y = 0, Z = 100,
      scaleX = 16, scaleY = 12, R = 0.6, G = 0.6, B = 0.8 },
    { type = "ParticleFX", name = "glow", filename = "glow_fx", X = 512, Y = 300, Z = 50,
      frames = { loop = 1, { 0, play = 1 }, { 96, play = 1 } } },
    { type = "Text", name = "title", filename = "ui_font_fnt", Text = "Main menu", X = 312, Y = 120, Z = 10,
      TextAreaX = 400, TextAreaY = 40, HAlign = 1 },
}
