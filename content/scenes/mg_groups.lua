-- The switchboard: two rows of three brass switches (frame 10: pushed in and shaded), a small lamp
-- at each row's end lit when the row is right, the big lamp above lit when both are, and the click.
local function switch(name, x, y)
    return { type = "Sprite", name = name, filename = "mg_button_png", X = x, Y = y, Z = 20,
             frames = { { 0, X = x, Y = y }, { 10, X = x, Y = y + 8, R = 0.62, G = 0.6, B = 0.55 } } }
end
local function lamp(name, x, y, scale, last)
    return { type = "Sprite", name = name, filename = "mg_lamp_png", X = x, Y = y, Z = 30, scaleX = scale, scaleY = scale,
             frames = { { 0, X = x, Y = y, A = 0 }, { last, X = x, Y = y, A = 1 } } }
end
objects = {
    switch("mg_g1b0", 576, 356), switch("mg_g1b1", 776, 356), switch("mg_g1b2", 976, 356),
    switch("mg_g2b0", 576, 596), switch("mg_g2b1", 776, 596), switch("mg_g2b2", 976, 596),
    lamp("mg_g1lamp", 1202, 372, 0.5, 12), lamp("mg_g2lamp", 1202, 612, 0.5, 12),
    lamp("mg_boardlamp", 744, 30, 1, 24),
    { type = "Sound", name = "mg_click", filename = "button_clicked_sound",
      frames = { { 0, playSound = 1 }, { 6 } } },
}
