-- The ring stones: two rings of sockets meeting in one, turned by the button under each (frame 5:
-- pressed in and shaded) with a light round it while its stones glide. Five red stones belong on the
-- left ring, five blue ones on the right, the gold one in the meeting socket (frame 0: its own
-- socket; frame 5: where the game starts it). The lamp lights when every stone is home.
-- The sockets, as the two rings pass them clockwise: the meeting one first, then the left ring's
-- own five, then the right ring's own five.
local places = {
    { 840, 400 }, { 760, 539 }, { 600, 539 }, { 520, 400 }, { 600, 261 }, { 760, 261 }, { 920, 261 }, { 1080, 261 }, { 1160, 400 }, { 1080, 539 }, { 920, 539 },
}
-- A stone: its own socket at frame 0, its starting socket at frame 5; tinted with its colour.
local function piece(name, picture, target, start, r, g, b)
    local tx, ty = places[target][1] - 36, places[target][2] - 36
    local sx, sy = places[start][1] - 36, places[start][2] - 36
    return { type = "Sprite", name = name, filename = picture, X = tx, Y = ty, Z = 20, R = r, G = g, B = b,
             frames = { { 0, X = tx, Y = ty }, { 5, X = sx, Y = sy } } }
end
local pieces = {
    piece("pt_blue4", "mg_stone_png", 10, 1, 0.3, 0.5, 0.95),
    piece("pt_red5", "mg_stone_png", 6, 2, 0.85, 0.3, 0.22),
    piece("pt_gold", "mg_stone_png", 1, 3, 1, 0.8, 0.25),
    piece("pt_red1", "mg_stone_png", 2, 4, 0.85, 0.3, 0.22),
    piece("pt_red2", "mg_stone_png", 3, 5, 0.85, 0.3, 0.22),
    piece("pt_red3", "mg_stone_png", 4, 6, 0.85, 0.3, 0.22),
    piece("pt_blue5", "mg_stone_png", 11, 7, 0.3, 0.5, 0.95),
    piece("pt_red4", "mg_stone_png", 5, 8, 0.85, 0.3, 0.22),
    piece("pt_blue1", "mg_stone_png", 7, 9, 0.3, 0.5, 0.95),
    piece("pt_blue2", "mg_stone_png", 8, 10, 0.3, 0.5, 0.95),
    piece("pt_blue3", "mg_stone_png", 9, 11, 0.3, 0.5, 0.95),
}
local function button(name, x)
    return { type = "Sprite", name = name, filename = "mg_ring_button_png", X = x, Y = 650, Z = 20,
             frames = { { 0, X = x, Y = 650 }, { 5, X = x, Y = 656, R = 0.7, G = 0.66, B = 0.6 } } }
end
local function glow(name, x)
    return { type = "Sprite", name = name, filename = "mg_glow_png", X = x - 36, Y = 614, Z = 25, A = 0,
             frames = { { 0, X = x - 36, Y = 614, A = 0 }, { 4, X = x - 36, Y = 614, A = 1 }, { 12, X = x - 36, Y = 614, A = 0.6 } } }
end
objects = {
    { type = "Node", name = "pt_controls", children = { button("pt_left", 620), button("pt_right", 940) } },
    { type = "Node", name = "pt_pieces", children = pieces },
    glow("pt_glow_left", 620), glow("pt_glow_right", 940),
    { type = "Sprite", name = "pt_lamp", filename = "mg_lamp_png", X = 744, Y = 0, Z = 30,
      frames = { { 0, X = 744, Y = 0, A = 0 }, { 24, X = 744, Y = 0, A = 1 } } },
    { type = "Sound", name = "pt_click", filename = "6_stone_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
