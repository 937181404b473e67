-- The main menu state's scene on the 1680 x 1050 screen: a dusk backdrop at the screen's size, two glows that play
-- for ever, and the more-games sign, which the menu switches off when there is nothing to show.
objects = {
    { type = "Sprite", name = "backdrop", filename = "menu_backdrop_png", X = 0, Y = 0, Z = 100 },
    { type = "ParticleFX", name = "glow_left", filename = "glow_fx", X = 300, Y = 520, Z = 50,
      frames = { loop = 1, { 0, play = 1 }, { 96, play = 1 } } },
    { type = "ParticleFX", name = "glow_right", filename = "glow_fx", X = 1380, Y = 520, Z = 50,
      frames = { loop = 1, { 0, play = 1 }, { 96, play = 1 } } },
    { type = "Text", name = "more_games_sign", filename = "ui_font_fnt", Text = "More adventures await", X = 1240, Y = 960,
      Z = 10, TextAreaX = 400, TextAreaY = 40, HAlign = 1 },
}
