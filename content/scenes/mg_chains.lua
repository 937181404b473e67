-- The chain-maker's beam: three hooks (the places the pendants hang from), a lantern over each whose
-- flame takes the colour of the pendant below (frames 10 red, 20 green, 30 blue) and burns gold at
-- frame 40 when the right one hangs there, the three pendants (their picture lifted and brightened
-- at frame 10 when picked), the lamp lit when every lantern burns gold, and the sounds of a pick and
-- of a pendant landing on its hook.
local hooks = { 540, 840, 1140 }
local objects_ = {}
for i, x in ipairs(hooks) do
    objects_[#objects_ + 1] = { type = "Node", name = "mg_hook" .. (i - 1), X = x - 78, Y = 286 }
    objects_[#objects_ + 1] = {
        type = "Sprite", name = "mg_flame" .. (i - 1), filename = "mg_chain_lamp_png", X = x - 48, Y = 86, Z = 10,
        frames = {
            { 0, X = x - 48, Y = 86, A = 0 },
            { 10, X = x - 48, Y = 86, R = 1, G = 0.3, B = 0.22 },
            { 20, X = x - 48, Y = 86, R = 0.35, G = 1, B = 0.4 },
            { 30, X = x - 48, Y = 86, R = 0.35, G = 0.55, B = 1 },
            { 40, X = x - 48, Y = 86, R = 1, G = 0.86, B = 0.38 },
        },
    }
end
local colours = { "red", "green", "blue" }
for i, colour in ipairs(colours) do
    objects_[#objects_ + 1] = {
        type = "Node", name = "mg_pendant" .. (i - 1), X = 300 * i, Y = 860,
        children = {
            { type = "Sprite", name = "mg_pendant" .. (i - 1) .. "_pic", filename = "mg_pendant_" .. colour .. "_png",
              Z = 20, frames = { { 0, X = 0, Y = 0, R = 0.84, G = 0.84, B = 0.84 },
                                 { 10, X = 0, Y = -14, R = 1, G = 1, B = 1 } } },
        },
    }
end
objects_[#objects_ + 1] = { type = "Sprite", name = "mg_chainlamp", filename = "mg_lamp_png", X = 1400, Y = 30, Z = 30,
                            frames = { { 0, X = 1400, Y = 30, A = 0 }, { 24, X = 1400, Y = 30, A = 1 } } }
objects_[#objects_ + 1] = { type = "Sound", name = "mg_chain_pick", filename = "button_clicked_sound",
                            frames = { { 0, playSound = 1 }, { 6 } } }
objects_[#objects_ + 1] = { type = "Sound", name = "mg_chain_land", filename = "2_pliers_sound",
                            frames = { { 0, playSound = 1 }, { 6 } } }
objects = objects_
