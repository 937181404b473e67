-- A notebook record: the sketch of the garden map with a line written under it in ink.
objects = {
    { type = "Sprite", name = "sketch", filename = "note_garden_map_png", X = 0, Y = 0, Z = 20 },
    { type = "Text", name = "caption", filename = "ui_font_fnt", Text = "The way to the garden: the flower bed by the hedge was dug not long ago.", X = 0, Y = 606, Z = 10,
      TextAreaX = 1120, TextAreaY = 60, WordWrap = 1, HAlign = 0, scaleX = 0.8, scaleY = 0.8, R = 0.22, G = 0.16, B = 0.1 },
}
