-- The ring locks: the same two rings of sockets, with brass tokens and two keys on them. The gold
-- key belongs in the gold lock (the far right socket), the silver key in the silver one (the far
-- left); the tokens only fill the sockets. The keys start in each other's locks.
-- The sockets, as the two rings pass them clockwise: the meeting one first, then the left ring's
-- own five, then the right ring's own five.
local places = {
    { 840, 400 }, { 760, 539 }, { 600, 539 }, { 520, 400 }, { 600, 261 }, { 760, 261 }, { 920, 261 }, { 1080, 261 }, { 1160, 400 }, { 1080, 539 }, { 920, 539 },
}
-- A piece: its own socket at frame 0 (a token's is where it starts), its starting socket at frame 5.
local function piece(name, picture, target, start, r, g, b)
    local tx, ty = places[target][1] - 36, places[target][2] - 36
    local sx, sy = places[start][1] - 36, places[start][2] - 36
    return { type = "Sprite", name = name, filename = picture, X = tx, Y = ty, Z = 20, R = r, G = g, B = b,
             frames = { { 0, X = tx, Y = ty }, { 5, X = sx, Y = sy } } }
end
local pieces = {
    piece("pk_silverkey", "mg_key_silver_png", 4, 1, 1, 1, 1),
    piece("pk_token4", "mg_token_png", 2, 2, 1, 1, 1),
    piece("pk_token5", "mg_token_png", 3, 3, 1, 1, 1),
    piece("pk_goldkey", "mg_key_gold_png", 9, 4, 1, 1, 1),
    piece("pk_token2", "mg_token_png", 5, 5, 1, 1, 1),
    piece("pk_token3", "mg_token_png", 6, 6, 1, 1, 1),
    piece("pk_token8", "mg_token_png", 7, 7, 1, 1, 1),
    piece("pk_token9", "mg_token_png", 8, 8, 1, 1, 1),
    piece("pk_token1", "mg_token_png", 9, 9, 1, 1, 1),
    piece("pk_token6", "mg_token_png", 10, 10, 1, 1, 1),
    piece("pk_token7", "mg_token_png", 11, 11, 1, 1, 1),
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
    { type = "Node", name = "pk_controls", children = { button("pk_left", 620), button("pk_right", 940) } },
    { type = "Node", name = "pk_pieces", children = pieces },
    glow("pk_glow_left", 620), glow("pk_glow_right", 940),
    { type = "Sprite", name = "pk_lamp", filename = "mg_lamp_png", X = 744, Y = 0, Z = 30,
      frames = { { 0, X = 744, Y = 0, A = 0 }, { 24, X = 744, Y = 0, A = 1 } } },
    { type = "Sound", name = "pk_click", filename = "2_pliers_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
