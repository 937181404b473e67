-- The glazier's window: three panes (frame 0 empty glass, 1 to 3 a colour held over it, 11 to 13 the
-- colour set in it), three pots of paint (frame 5: lifted), the lamp lit when the window is right,
-- and the clicks of picking a pot and of setting a pane.
local colours = { { 0.86, 0.2, 0.16 }, { 0.16, 0.36, 0.86 }, { 0.95, 0.78, 0.16 } }
local function pane(name, x)
    local frames = { { 0, X = x, Y = 320, R = 0.32, G = 0.3, B = 0.28 } }
    for i, c in ipairs(colours) do
        frames[#frames + 1] = { i, X = x, Y = 320, R = 0.5 + c[1] / 2, G = 0.5 + c[2] / 2, B = 0.5 + c[3] / 2, A = 0.8 }
    end
    for i, c in ipairs(colours) do
        frames[#frames + 1] = { 10 + i, X = x, Y = 320, R = c[1], G = c[2], B = c[3] }
    end
    return { type = "Sprite", name = name, filename = "mg_slot_png", X = x, Y = 320, Z = 20, frames = frames }
end
local function pot(name, x, c)
    return { type = "Sprite", name = name, filename = "mg_pot_png", X = x, Y = 676, Z = 20, R = c[1], G = c[2], B = c[3],
             frames = { { 0, X = x, Y = 676, R = c[1], G = c[2], B = c[3] },
                        { 5, X = x, Y = 656, R = c[1], G = c[2], B = c[3] } } }
end
objects = {
    pane("mg_pane1", 520), pane("mg_pane2", 760), pane("mg_pane3", 1000),
    pot("mg_pot_red", 576, colours[1]), pot("mg_pot_blue", 776, colours[2]), pot("mg_pot_yellow", 976, colours[3]),
    { type = "Sprite", name = "mg_windowlamp", filename = "mg_lamp_png", X = 744, Y = 20, Z = 30,
      frames = { { 0, X = 744, Y = 20, A = 0 }, { 24, X = 744, Y = 20, A = 1 } } },
    { type = "Sound", name = "mg_pick", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
    { type = "Sound", name = "mg_set", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
