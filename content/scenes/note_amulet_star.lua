-- A notebook record, the star amulet given: a small drawing beside a few lines in ink, its
-- text the strings' note_amulet_star.
objects = {
    { type = "Sprite", name = "sketch", filename = "amulet_star_png", X = 10, Y = 0, Z = 20, scaleX = 0.75, scaleY = 0.75 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "note_amulet_star", LocaleEnable = 1, X = 124, Y = 4, Z = 10,
      TextAreaX = 470, TextAreaY = 190, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
