-- The symbol wall: sixteen stone tiles on a four by four board, grouped under their symbol's node
-- (triangles, squares, circles), shaded at rest and lit while in the chain (frame 10); a glow behind
-- each symbol of the plaque's two rows, a green bar under a row once found, the lamp, and the tap of
-- a tile.
local board = {
    { "tri", "sq", "circ", "sq" },
    { "circ", "tri", "circ", "tri" },
    { "sq", "circ", "circ", "sq" },
    { "tri", "sq", "tri", "circ" },
}
local groups = { tri = {}, sq = {}, circ = {} }
for row = 1, 4 do
    for col = 1, 4 do
        local kind = board[row][col]
        local x, y = 760 + (col - 1) * 96, 260 + (row - 1) * 96
        local list = groups[kind]
        list[#list + 1] = {
            type = "Sprite", name = "mg_tile_" .. row .. col, filename = "mg_tile_" .. kind .. "_png", X = x, Y = y, Z = 20,
            frames = { { 0, X = x, Y = y, R = 0.72, G = 0.72, B = 0.76 }, { 10, X = x, Y = y, R = 1, G = 1, B = 0.92 } },
        }
    end
end
local function glow(name, cx, cy)
    return { type = "Sprite", name = name, filename = "mg_glyph_glow_png", X = cx - 48, Y = cy - 48, Z = 10, Enable = 0 }
end
local function bar(name, y)
    return { type = "Sprite", name = name, filename = "mg_row_done_png", X = 290, Y = y, Z = 10,
             frames = { { 0, X = 290, Y = y, A = 0 }, { 12, X = 290, Y = y, A = 1 } } }
end
objects = {
    { type = "Node", name = "mg_tri", children = groups.tri },
    { type = "Node", name = "mg_sq", children = groups.sq },
    { type = "Node", name = "mg_circ", children = groups.circ },
    glow("mg_glow00", 380, 364), glow("mg_glow01", 460, 360), glow("mg_glow02", 540, 360),
    glow("mg_glow10", 380, 480), glow("mg_glow11", 460, 480), glow("mg_glow12", 540, 484),
    bar("mg_row0", 400), bar("mg_row1", 526),
    { type = "Sprite", name = "mg_symlamp", filename = "mg_lamp_png", X = 1324, Y = 204, Z = 30,
      frames = { { 0, X = 1324, Y = 204, A = 0 }, { 24, X = 1324, Y = 204, A = 1 } } },
    { type = "Sound", name = "mg_tap", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
