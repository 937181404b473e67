-- The hall of puzzles' scene over its background: a brass seal in the crown of each puzzle door,
-- its glass lit (lamp_<view>) once the door's puzzle is solved; the
-- lit seal lies in front of the dark one (the lower Z is nearer).
objects = {
    { type = "Sprite", name = "seal_11", filename = "mg_door_seal_png", X = 252, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 21 },
    { type = "Sprite", name = "lamp_11", filename = "mg_door_seal_lit_png", X = 252, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_12", filename = "mg_door_seal_png", X = 612, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 21 },
    { type = "Sprite", name = "lamp_12", filename = "mg_door_seal_lit_png", X = 612, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_13", filename = "mg_door_seal_png", X = 972, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 21 },
    { type = "Sprite", name = "lamp_13", filename = "mg_door_seal_lit_png", X = 972, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_14", filename = "mg_door_seal_png", X = 1332, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 21 },
    { type = "Sprite", name = "lamp_14", filename = "mg_door_seal_lit_png", X = 1332, Y = 302, PivotPointX = 48, PivotPointY = 48, scaleX = 1, scaleY = 1, Z = 20, Enable = 0 },
}
