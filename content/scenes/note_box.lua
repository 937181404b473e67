-- A notebook record: the sketch of the box with a line written under it in ink.
objects = {
    { type = "Sprite", name = "sketch", filename = "note_box_png", X = 30, Y = 0, Z = 20 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "A carved box from the hall's shelf.", X = 30, Y = 196, Z = 10,
      TextAreaX = 420, TextAreaY = 60, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
