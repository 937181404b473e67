-- The east wing's scene over its background: a brass seal in the crown of each of its six doors,
-- its glass lit (lamp_<view>) once the door's puzzle is solved; the
-- lit seal lies in front of the dark one (the lower Z is nearer).
objects = {
    { type = "Sprite", name = "seal_21", filename = "mg_door_seal_png", X = 132, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 21 },
    { type = "Sprite", name = "lamp_21", filename = "mg_door_seal_lit_png", X = 132, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_22", filename = "mg_door_seal_png", X = 396, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 21 },
    { type = "Sprite", name = "lamp_22", filename = "mg_door_seal_lit_png", X = 396, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_23", filename = "mg_door_seal_png", X = 660, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 21 },
    { type = "Sprite", name = "lamp_23", filename = "mg_door_seal_lit_png", X = 660, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_24", filename = "mg_door_seal_png", X = 924, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 21 },
    { type = "Sprite", name = "lamp_24", filename = "mg_door_seal_lit_png", X = 924, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_25", filename = "mg_door_seal_png", X = 1188, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 21 },
    { type = "Sprite", name = "lamp_25", filename = "mg_door_seal_lit_png", X = 1188, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 20, Enable = 0 },
    { type = "Sprite", name = "seal_26", filename = "mg_door_seal_png", X = 1452, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 21 },
    { type = "Sprite", name = "lamp_26", filename = "mg_door_seal_lit_png", X = 1452, Y = 329, PivotPointX = 48, PivotPointY = 48, scaleX = 0.85, scaleY = 0.85, Z = 20, Enable = 0 },
}
