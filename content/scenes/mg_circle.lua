-- The ring lock: the outer ring and the inner disc, each turning a third of a turn a step about its
-- centre (frames 0 to 30 are one whole turn, so a step that wraps shows no jump), and the opened lock
-- shown in their place once both are set.
local function dial(name, picture, x, size)
    local half = size / 2
    return { type = "Sprite", name = name, filename = picture, X = x, Y = 470 - half, Z = 20,
              PivotPointX = half, PivotPointY = half,
              frames = { { 0, X = x, Y = 470 - half, angle = 0 }, { 30, X = x, Y = 470 - half, angle = 360 },
                         { 40, X = x, Y = 470 - half, angle = 360 } } }
end
objects = {
    dial("mg_ring", "mg_ring_outer_png", 600, 480),
    dial("mg_disc", "mg_ring_inner_png", 720, 240),
    { type = "Sprite", name = "mg_ring_open", filename = "mg_circle_open_png", X = 600, Y = 230, Z = 10,
      frames = { { 0, X = 600, Y = 230, A = 0 }, { 24, X = 600, Y = 230, A = 1 } } },
}
