-- The card table: six cards face down, each turning over in frames 0 to 10 (its back fading, its face
-- showing) and resting face up to frame 24; the lamp lit when every pair is found; the card's flick.
local faces = { "sun", "moon", "star", "star", "sun", "moon" }
local cards = {}
for i, face in ipairs(faces) do
    local x = 520 + ((i - 1) % 3) * 250
    local y = i <= 3 and 260 or 520
    cards[#cards + 1] = {
        type = "Node", name = "mg_card" .. (i - 1), X = x, Y = y, Z = 20,
        frames = { { 0, X = x, Y = y }, { 24, X = x, Y = y } },
        children = {
            { type = "Sprite", name = "mg_back" .. (i - 1), filename = "mg_card_back_png", Z = 1,
              frames = { { 0, A = 1 }, { 10, A = 0 }, { 24, A = 0 } } },
            { type = "Sprite", name = "mg_face" .. (i - 1), filename = "mg_face_" .. face .. "_png", Z = 0,
              frames = { { 0, A = 0 }, { 10, A = 1 }, { 24, A = 1 } } },
        },
    }
end
cards[#cards + 1] = { type = "Sprite", name = "mg_tablelamp", filename = "mg_lamp_png", X = 744, Y = 0, Z = 30,
                      frames = { { 0, X = 744, Y = 0, A = 0 }, { 24, X = 744, Y = 0, A = 1 } } }
cards[#cards + 1] = { type = "Sound", name = "mg_flick", filename = "button_clicked_sound",
                      frames = { { 0, playSound = 1 }, { 6 } } }
objects = cards
