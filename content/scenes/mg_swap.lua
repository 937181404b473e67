-- The picture frame: the windmill picture in four quarters, tile i belonging on place i (frame 0)
-- and starting on another (frame 20). Each tile holds its picture, the node whose size is its hit
-- area, a resting node and the gold light shown while it is picked (frame 10); a flash plays over a
-- place as its tile is set there, and the lamp lights when the picture is whole. The tile's parts are
-- drawn in the order the game gives them while it rests (its light on top).
local places = { { 580, 200 }, { 840, 200 }, { 580, 460 }, { 840, 460 } }
local start = { 4, 1, 2, 3 }
local objects_ = {}
for i = 1, 4 do
    local home, from = places[i], places[start[i]]
    local name = "sw_tile" .. (i - 1)
    objects_[#objects_ + 1] = {
        type = "Node", name = name, X = home[1], Y = home[2], Z = 20,
        frames = { { 0, X = home[1], Y = home[2] }, { 20, X = from[1], Y = from[2] } },
        children = {
            { type = "Sprite", name = name .. "_pic", filename = "mg_tile" .. (i - 1) .. "_png", Z = 20 },
            { type = "Node", name = name .. "_box", Z = 19, scaleX = 4.0625, scaleY = 4.0625 },
            { type = "Node", name = name .. "_rest", Z = 18, frames = { loop = 1, { 0 }, { 24 } } },
            { type = "Sprite", name = name .. "_pick", filename = "mg_tile_pick_png", Z = 17, A = 0,
              frames = { { 0, A = 0 }, { 10, A = 1 } } },
        },
    }
    objects_[#objects_ + 1] = { type = "Sprite", name = name .. "_home", filename = "mg_tile_home_png",
        X = home[1], Y = home[2], Z = 10, A = 0,
        frames = { { 0, X = home[1], Y = home[2], A = 0 }, { 6, X = home[1], Y = home[2], A = 1 },
                   { 24, X = home[1], Y = home[2], A = 0 } } }
end
objects_[#objects_ + 1] = { type = "Sprite", name = "sw_lamp", filename = "mg_lamp_png", X = 744, Y = 0, Z = 30,
    frames = { { 0, X = 744, Y = 0, A = 0 }, { 24, X = 744, Y = 0, A = 1 } } }
objects = objects_
