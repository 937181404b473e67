-- The clockmaker's lock: two dials turning a quarter every 6 frames (frame 24 a whole turn, which
-- looks like frame 0), the key in the keyhole turned a quarter at frame 8 and back upright at 16, the
-- lamp above the door lit when the lock gives, and the tick of a dial or the key.
local function dial(name, cx, cy)
    local x, y = cx - 90, cy - 90
    return { type = "Sprite", name = name, filename = "mg_dial_png", X = x, Y = y, Z = 20,
             PivotPointX = 90, PivotPointY = 90,
             frames = { { 0, X = x, Y = y, angle = 0 }, { 6, X = x, Y = y, angle = 90 },
                        { 12, X = x, Y = y, angle = 180 }, { 18, X = x, Y = y, angle = 270 },
                        { 24, X = x, Y = y, angle = 360 } } }
end
objects = {
    dial("mg_dial_left", 690, 420),
    dial("mg_dial_right", 990, 420),
    { type = "Sprite", name = "mg_key", filename = "mg_key_bow_png", X = 790, Y = 550, Z = 10,
      PivotPointX = 50, PivotPointY = 90,
      frames = { { 0, X = 790, Y = 550, angle = 0 }, { 8, X = 790, Y = 550, angle = 90 },
                 { 16, X = 790, Y = 550, angle = 0 } } },
    { type = "Sprite", name = "mg_doorlamp", filename = "mg_lamp_png", X = 744, Y = 0, Z = 30,
      frames = { { 0, X = 744, Y = 0, A = 0 }, { 24, X = 744, Y = 0, A = 1 } } },
    { type = "Sound", name = "mg_tick", filename = "button_clicked_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
