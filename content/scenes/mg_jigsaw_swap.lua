-- The swap puzzle: nine squares of the ship picture on the easel's board, in their places at frame 0
-- and jumbled at frame 10; each square lifts while picked (frame 5) and brightens once locked in
-- place (frame 10). The easel's lamp lights when the picture is whole; the squares' slide.
local jumbled = { 8, 3, 6, 1, 5, 7, 2, 4, 0 }
local function place(k) return 660 + (k % 3) * 120, 190 + math.floor(k / 3) * 120 end
local pieces = {}
for i = 0, 8 do
    local tx, ty = place(i)
    local bx, by = place(jumbled[i + 1])
    pieces[#pieces + 1] = {
        type = "Node", name = "mg_square" .. i, X = bx, Y = by,
        frames = { { 0, X = tx, Y = ty }, { 10, X = bx, Y = by } },
        children = {
            { type = "Sprite", name = "mg_square_face" .. i, filename = "mg_puzzle_sprites_lua",
              tablename = "mg_swap_piece" .. i,
              frames = { { 0 }, { 5, X = -6, Y = -6, R = 1, G = 0.93, B = 0.8 }, { 10, R = 1, G = 1, B = 0.92 } } },
        },
    }
end
objects = {
    { type = "Node", name = "mg_swap_pieces", children = pieces },
    { type = "Sprite", name = "mg_swaplamp", filename = "mg_lamp_png", X = 1324, Y = 204, Z = 30,
      frames = { { 0, X = 1324, Y = 204, A = 0 }, { 24, X = 1324, Y = 204, A = 1 } } },
    { type = "Sound", name = "mg_slide", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
