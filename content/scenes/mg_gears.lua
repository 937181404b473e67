-- The clockwork: two big gears and two small ones (their pictures turned by the game about the
-- middle; frame 20 lit as picked), each gear node at frames 0 to 10 on the axle it starts on; the
-- lamp over the lever shown while the axles turn, the bell that rings when they turn true, and
-- the clicks of a gear picked and of the works running.
local function gear(name, picture, x)
    return { type = "Node", name = name, X = x - 90, Y = 330, Z = 20,
             frames = { { 0, X = x - 90, Y = 330 }, { 10, X = x - 90, Y = 330 } },
             children = { { type = "Sprite", name = name .. "_pic", filename = picture, PivotPointX = 90, PivotPointY = 90,
                            R = 0.86, G = 0.84, B = 0.8,
                            frames = { { 0, R = 0.86, G = 0.84, B = 0.8 }, { 20, R = 1, G = 1, B = 0.62 } } } } }
end
objects = {
    { type = "Node", name = "gr_big", children = { gear("gr_big0", "mg_gear_big_png", 700), gear("gr_big1", "mg_gear_big_png", 840) } },
    { type = "Node", name = "gr_small", children = { gear("gr_small0", "mg_gear_small_png", 560), gear("gr_small1", "mg_gear_small_png", 980) } },
    { type = "Sprite", name = "gr_lever", filename = "mg_lever_lit_png", X = 1160, Y = 480, Z = 30, Enable = 0 },
    { type = "Sprite", name = "gr_bell", filename = "mg_lamp_png", X = 1024, Y = 200, Z = 30,
      frames = { { 0, X = 1024, Y = 200, A = 0 }, { 12, X = 1024, Y = 200, A = 1 }, { 24, X = 1024, Y = 200, A = 0.7 } } },
    { type = "Sound", name = "gr_click", filename = "2_pliers_sound", frames = { { 0, playSound = 1 }, { 6 } } },
    { type = "Sound", name = "gr_works", filename = "6_stone_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
