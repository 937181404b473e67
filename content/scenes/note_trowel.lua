-- A notebook record: the sketch of the trowel with a line written under it in ink.
objects = {
    { type = "Sprite", name = "sketch", filename = "note_trowel_png", X = 20, Y = 0, Z = 20 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "A garden trowel. Good for digging.", X = 20, Y = 176, Z = 10,
      TextAreaX = 440, TextAreaY = 60, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
