-- The jigsaw: six pieces of the lighthouse picture, solved in the gilt frame (frame 0) and scattered
-- over the table, some turned, by frame 10; each piece carries a gilt rim, hidden until the picture is
-- whole (frame 20). The lamp over the frame lights at the end.
local scattered = {
    { 160, 620, 90 }, { 420, 700, 0 }, { 1240, 640, 270 },
    { 1300, 230, 180 }, { 200, 250, 0 }, { 900, 700, 90 },
}
local pieces = {}
for i, at in ipairs(scattered) do
    local tx, ty = 600 + ((i - 1) % 3) * 160, 200 + math.floor((i - 1) / 3) * 160
    pieces[#pieces + 1] = {
        type = "Sprite", name = "mg_piece" .. (i - 1), filename = "mg_puzzle_sprites_lua",
        tablename = "mg_jigsaw_piece" .. (i - 1), X = at[1], Y = at[2], angle = at[3],
        PivotPointX = 80, PivotPointY = 80,
        frames = { { 0, X = tx, Y = ty, angle = 0 }, { 10, X = at[1], Y = at[2], angle = at[3] } },
        children = {
            { type = "Sprite", name = "mg_rim" .. (i - 1), filename = "mg_jigsaw_rim_png", Z = -10000,
              frames = { { 0, A = 0 }, { 10, A = 0 }, { 20, A = 1 } } },
        },
    }
end
objects = {
    { type = "Node", name = "mg_puzzle", frames = { { 0 }, { 10 } }, children = pieces },
    { type = "Sprite", name = "mg_jigsawlamp", filename = "mg_lamp_png", X = 744, Y = -24, Z = 30,
      frames = { { 0, X = 744, Y = -24, A = 0 }, { 24, X = 744, Y = -24, A = 1 } } },
}
