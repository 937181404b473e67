-- The star dial: three discs about one centre (840, 470), each turned about its own middle; the lamp,
-- and the click of a disc settling on its place.
local function disc(name, picture, size)
    local at = 840 - size / 2
    local y = 470 - size / 2
    return { type = "Sprite", name = name, filename = picture, X = at, Y = y, Z = 20,
             PivotPointX = size / 2, PivotPointY = size / 2 }
end
objects = {
    disc("mg_disc_outer", "mg_disc_outer_png", 500),
    disc("mg_disc_middle", "mg_disc_middle_png", 340),
    disc("mg_disc_inner", "mg_disc_inner_png", 180),
    { type = "Sprite", name = "mg_disclamp", filename = "mg_lamp_png", X = 1324, Y = 204, Z = 30,
      frames = { { 0, X = 1324, Y = 204, A = 0 }, { 24, X = 1324, Y = 204, A = 1 } } },
    { type = "Sound", name = "mg_settle", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
