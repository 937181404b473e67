-- The pressure gauges: two gauges, each a red pointer (its track: frame 5 x v shows pressure v, 0 to
-- 12) with a glint running over it at rest; under each gauge two knobs in their slots (frame 5 x v:
-- the knob on step v, 0 to 3), each with a light shown at frame 5 when its gauge stands right, and
-- the arrow buttons stepping them (frame 10: pressed in). The lamp lights when both gauges are right.
local function pointer(name, x)
    local frames = {}
    for v = 0, 12 do frames[#frames + 1] = { 5 * v, X = x - 60, Y = 498 - 30 * v } end
    return { type = "Sprite", name = name, filename = "mg_gauge_pointer_png", X = x - 60, Y = 498, Z = 20, frames = frames,
             children = { { type = "Sprite", name = name .. "_glint", filename = "mg_gauge_glint_png", Z = -1,
                            frames = { { 0, X = 4, Y = 0, A = 0 }, { 12, X = 50, Y = 0, A = 1 }, { 24, X = 96, Y = 0, A = 0 } } } } }
end
local function knob(name, x, y)
    local frames = {}
    for v = 0, 3 do frames[#frames + 1] = { 5 * v, X = x + 80 * v, Y = y } end
    return { type = "Sprite", name = name, filename = "mg_gauge_knob_png", X = x, Y = y, Z = 20, frames = frames,
             children = { { type = "Sprite", name = name .. "_shine", filename = "mg_knob_shine_png", Z = 1,
                            frames = { { 0, X = -12, Y = -12, A = 0 }, { 5, X = -12, Y = -12, A = 1 } } } } }
end
local function button(name, picture, x, y)
    return { type = "Sprite", name = name, filename = picture, X = x, Y = y, Z = 20,
             frames = { { 0, X = x, Y = y }, { 10, X = x, Y = y + 3, R = 0.7, G = 0.66, B = 0.6 } } }
end
objects = {
    pointer("sl_gaugeA", 520),
    pointer("sl_gaugeB", 1160),
    knob("sl_knob0", 300, 610), button("sl_back0", "mg_arrow_left_png", 224, 610), button("sl_on0", "mg_arrow_right_png", 610, 610),
    knob("sl_knob1", 300, 720), button("sl_back1", "mg_arrow_left_png", 224, 720), button("sl_on1", "mg_arrow_right_png", 610, 720),
    knob("sl_knob2", 940, 610), button("sl_back2", "mg_arrow_left_png", 864, 610), button("sl_on2", "mg_arrow_right_png", 1250, 610),
    knob("sl_knob3", 940, 720), button("sl_back3", "mg_arrow_left_png", 864, 720), button("sl_on3", "mg_arrow_right_png", 1250, 720),
    { type = "Sprite", name = "sl_lamp", filename = "mg_lamp_png", X = 744, Y = 0, Z = 30,
      frames = { { 0, X = 744, Y = 0, A = 0 }, { 24, X = 744, Y = 0, A = 1 } } },
    { type = "Sound", name = "sl_click", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
