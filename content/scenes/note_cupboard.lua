-- A notebook record: the sketch of the cupboard with a line written under it in ink.
objects = {
    { type = "Sprite", name = "sketch", filename = "note_cupboard_png", X = 60, Y = 0, Z = 20 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "Something lies on the cupboard's shelf.", X = 60, Y = 316, Z = 10,
      TextAreaX = 360, TextAreaY = 60, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
