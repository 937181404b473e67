-- A notebook record: the sketch of the house with a line written under it in ink.
objects = {
    { type = "Sprite", name = "sketch", filename = "note_house_png", X = 20, Y = 0, Z = 20 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "The old house at the end of the lane.", X = 20, Y = 236, Z = 10,
      TextAreaX = 480, TextAreaY = 60, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
