-- The little gallery: four lock dials (pointing up at rest, turned about their centres), the two
-- paintings on the side table, each shaded until hung (frame 10: lit), the lamp, and the knock of a
-- painting hung in its frame.
local function dial(name, x)
    return { type = "Sprite", name = name, filename = "mg_rp_dial_png", X = x, Y = 420, Z = 20,
             PivotPointX = 48, PivotPointY = 48 }
end
local function painting(name, picture, x)
    return {
        type = "Node", name = name, X = x, Y = 650,
        frames = { { 0, X = x, Y = 650 }, { 10, X = x, Y = 650 } },
        children = {
            { type = "Sprite", name = name .. "_canvas", filename = picture, Z = 20,
              frames = { { 0, R = 0.82, G = 0.8, B = 0.78 }, { 10 } } },
        },
    }
end
objects = {
    { type = "Node", name = "mg_dials", children = {
        dial("mg_dial_a", 400), dial("mg_dial_b", 540), dial("mg_dial_c", 1040), dial("mg_dial_d", 1180) } },
    { type = "Node", name = "mg_paintings", children = {
        painting("mg_moon", "mg_painting_moon_png", 560), painting("mg_sun", "mg_painting_sun_png", 920) } },
    { type = "Sprite", name = "mg_gallerylamp", filename = "mg_lamp_png", X = 744, Y = -24, Z = 30,
      frames = { { 0, X = 744, Y = -24, A = 0 }, { 24, X = 744, Y = -24, A = 1 } } },
    { type = "Sound", name = "mg_hang", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
