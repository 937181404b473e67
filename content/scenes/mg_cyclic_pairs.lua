-- The three drums: each shows the sun (frame 0), the moon (10) or the star (20) and turns on through
-- a cross-fade, frame 30 showing the sun again; the shutter over the frieze's second row, the lamp at
-- each end of the frieze lit as its row is set, and the lamp above lit when both have been.
local faces = { sun = { 1, 0, 0, 1 }, moon = { 0, 1, 0, 0 }, star = { 0, 0, 1, 0 } }
local function drum(i, cx)
    local x, y = cx - 60, 526
    local children = {}
    for _, face in ipairs({ "sun", "moon", "star" }) do
        local a = faces[face]
        children[#children + 1] = { type = "Sprite", name = "mg_drum" .. i .. "_" .. face, filename = "mg_sym_" .. face .. "_png",
                                    Z = 0, frames = { { 0, A = a[1] }, { 10, A = a[2] }, { 20, A = a[3] }, { 30, A = a[4] } } }
    end
    return { type = "Node", name = "mg_drum" .. i, X = x, Y = y, Z = 20,
             frames = { { 0, X = x, Y = y }, { 30, X = x, Y = y } }, children = children }
end
local function lamp(name, x, y, scale, last)
    return { type = "Sprite", name = name, filename = "mg_lamp_png", X = x, Y = y, Z = 30, scaleX = scale, scaleY = scale,
             frames = { { 0, X = x, Y = y, A = 0 }, { last, X = x, Y = y, A = 1 } } }
end
objects = {
    drum(1, 640), drum(2, 840), drum(3, 1040),
    { type = "Sprite", name = "mg_shutter", filename = "mg_shutter_png", X = 870, Y = 220, Z = 25,
      frames = { { 0, X = 870, Y = 220 }, { 1, X = 870, Y = 220 } } },
    lamp("mg_row1lamp", 282, 247, 0.5, 12),
    lamp("mg_row2lamp", 1302, 247, 0.5, 12),
    lamp("mg_frieze_lamp", 744, 0, 1, 24),
}
