-- A notebook record, every puzzle of the house solved: a small drawing beside a few lines in ink, its
-- text the strings' note_puzzles_all.
objects = {
    { type = "Sprite", name = "sketch", filename = "mg_door_seal_lit_png", X = 10, Y = 0, Z = 20 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "note_puzzles_all", LocaleEnable = 1, X = 124, Y = 4, Z = 10,
      TextAreaX = 470, TextAreaY = 190, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
