-- The button wall: three brass buttons over their sockets, each with a ring of light shown while it
-- is down (frame 10: pressed in and shaded), the lamp that lights when the order is right, and the
-- click of a button.
local function button(name, x)
    return { type = "Sprite", name = name, filename = "mg_button_png", X = x, Y = 536, Z = 20,
             frames = { { 0, X = x, Y = 536 }, { 10, X = x, Y = 544, R = 0.62, G = 0.6, B = 0.55 } } }
end
local function glow(name, x)
    return { type = "Sprite", name = name, filename = "mg_glow_png", X = x, Y = 504, Z = 10, Enable = 0 }
end
objects = {
    glow("mg_glow1", 504), glow("mg_glow2", 744), glow("mg_glow3", 984),
    button("mg_btn1", 536), button("mg_btn2", 776), button("mg_btn3", 1016),
    { type = "Sprite", name = "mg_lamp", filename = "mg_lamp_png", X = 1324, Y = 204, Z = 30,
      frames = { { 0, X = 1324, Y = 204, A = 0 }, { 24, X = 1324, Y = 204, A = 1 } } },
    { type = "Sound", name = "mg_click", filename = "button_clicked_sound",
      frames = { { 0, playSound = 1 }, { 6 } } },
}
