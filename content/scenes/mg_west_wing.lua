-- The west wing's scene over its background: a brass seal in the crown of each of its ten doors, on
-- the balcony and below it, its glass lit (lamp_<view>) once the door's puzzle is solved; the
-- lit seal lies in front of the dark one (the lower Z is nearer).
objects = {
    { type = "Sprite", name = "seal_31", filename = "mg_door_seal_png", X = 192, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 21 },
    { type = "Sprite", name = "lamp_31", filename = "mg_door_seal_lit_png", X = 192, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_32", filename = "mg_door_seal_png", X = 492, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 21 },
    { type = "Sprite", name = "lamp_32", filename = "mg_door_seal_lit_png", X = 492, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_33", filename = "mg_door_seal_png", X = 792, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 21 },
    { type = "Sprite", name = "lamp_33", filename = "mg_door_seal_lit_png", X = 792, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_34", filename = "mg_door_seal_png", X = 1092, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 21 },
    { type = "Sprite", name = "lamp_34", filename = "mg_door_seal_lit_png", X = 1092, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_35", filename = "mg_door_seal_png", X = 1392, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 21 },
    { type = "Sprite", name = "lamp_35", filename = "mg_door_seal_lit_png", X = 1392, Y = 69, PivotPointX = 48, PivotPointY = 48, scaleX = 0.6, scaleY = 0.6, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_36", filename = "mg_door_seal_png", X = 192, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 21 },
    { type = "Sprite", name = "lamp_36", filename = "mg_door_seal_lit_png", X = 192, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_37", filename = "mg_door_seal_png", X = 492, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 21 },
    { type = "Sprite", name = "lamp_37", filename = "mg_door_seal_lit_png", X = 492, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_38", filename = "mg_door_seal_png", X = 792, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 21 },
    { type = "Sprite", name = "lamp_38", filename = "mg_door_seal_lit_png", X = 792, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_39", filename = "mg_door_seal_png", X = 1092, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 21 },
    { type = "Sprite", name = "lamp_39", filename = "mg_door_seal_lit_png", X = 1092, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_40", filename = "mg_door_seal_png", X = 1392, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 21 },
    { type = "Sprite", name = "lamp_40", filename = "mg_door_seal_lit_png", X = 1392, Y = 432, PivotPointX = 48, PivotPointY = 48, scaleX = 0.72, scaleY = 0.72, Z = 20, Enable = 0 },
}
