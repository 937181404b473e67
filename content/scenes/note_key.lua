-- A notebook record: the sketch of the key with a line written under it in ink.
objects = {
    { type = "Sprite", name = "sketch", filename = "note_key_png", X = 40, Y = 0, Z = 20 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "The key from the flower bed.", X = 40, Y = 206, Z = 10,
      TextAreaX = 380, TextAreaY = 60, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
