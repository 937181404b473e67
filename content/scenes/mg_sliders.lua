-- The strongbox of three sliders: an up and a down button over and under each slot (frame 5: pushed
-- in and shaded), the brass knob riding its slot from notch 0 (frame 0) to notch 5 (frame 50), the
-- lamp beside each of the plaque's settings, and the lamp above the box lit when both have been set.
local function button(name, picture, x, y)
    return { type = "Sprite", name = name, filename = picture, X = x, Y = y, Z = 20,
             frames = { { 0, X = x, Y = y }, { 5, X = x, Y = y + 4, R = 0.7, G = 0.68, B = 0.62 } } }
end
local function knob(name, cx)
    return { type = "Sprite", name = name, filename = "mg_slider_knob_png", X = cx - 56, Y = 598, Z = 10,
             frames = { { 0, X = cx - 56, Y = 598 }, { 50, X = cx - 56, Y = 248 } } }
end
local function lamp(name, x, y, scale, last)
    return { type = "Sprite", name = name, filename = "mg_lamp_png", X = x, Y = y, Z = 30, scaleX = scale, scaleY = scale,
             frames = { { 0, X = x, Y = y, A = 0 }, { last, X = x, Y = y, A = 1 } } }
end
objects = {}
for i, cx in ipairs({ 600, 840, 1080 }) do
    objects[#objects + 1] = button("mg_s" .. i .. "up", "mg_arrow_up_png", cx - 48, 140)
    objects[#objects + 1] = button("mg_s" .. i .. "down", "mg_arrow_down_png", cx - 48, 664)
    objects[#objects + 1] = knob("mg_s" .. i, cx)
end
objects[#objects + 1] = lamp("mg_setting1lamp", 1532, 282, 0.5, 12)
objects[#objects + 1] = lamp("mg_setting2lamp", 1532, 532, 0.5, 12)
objects[#objects + 1] = lamp("mg_boxlamp", 744, 0, 1, 24)
