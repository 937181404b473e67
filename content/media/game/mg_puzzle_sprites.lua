-- The jigsaw's and the swap puzzle's pieces: each a square cut from its picture.
for i = 0, 5 do
    local x, y = (i % 3) * 160, math.floor(i / 3) * 160
    _G["mg_jigsaw_piece" .. i] = { Image0 = "mg_jigsaw_picture_png", SrcRect0 = { x, y, x + 160, y + 160 }, Size = { 160, 160 } }
end
for i = 0, 8 do
    local x, y = (i % 3) * 120, math.floor(i / 3) * 120
    _G["mg_swap_piece" .. i] = { Image0 = "mg_swap_picture_png", SrcRect0 = { x, y, x + 120, y + 120 }, Size = { 120, 120 } }
end
