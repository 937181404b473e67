-- The tile board: the two tiles on their tray (each a node of 128 units, scale 2 over a picture at half
-- scale, lifted and brightened at frame 5 while carried), the recipe book (its open boards, the rustle
-- of a page, and its two pages of recipes shown at frames 0 and 5), a lantern flame for each recipe
-- made, the lamp lit when both are made, and the tap of a tile set in a socket.
local function tile(name, colour, x)
    return { type = "Node", name = name, X = x, Y = 640, scaleX = 2, scaleY = 2,
             children = {
                 { type = "Sprite", name = name .. "_pic", filename = "mg_tile_" .. colour .. "_png", Z = 20,
                   scaleX = 0.5, scaleY = 0.5,
                   frames = { { 0, X = 0, Y = 0, R = 0.9, G = 0.9, B = 0.9 }, { 5, X = 0, Y = -4, R = 1, G = 1, B = 1 } } },
             } }
end
local function recipe(n, shownAt)
    return { type = "Sprite", name = "mg_book_recipe" .. n, filename = "mg_book_recipe" .. n .. "_png", Z = 29,
             frames = { { 0, X = 0, Y = 0, A = shownAt == 0 and 1 or 0 }, { 5, X = 0, Y = 0, A = shownAt == 5 and 1 or 0 } } }
end
local function flame(name, x)
    return { type = "Sprite", name = name, filename = "mg_chain_lamp_png", X = x - 48, Y = 306, Z = 10,
             R = 1, G = 0.86, B = 0.38,
             frames = { { 0, X = x - 48, Y = 306, A = 0 }, { 18, X = x - 48, Y = 306, A = 1 } } }
end
objects = {
    { type = "Node", name = "mg_tiles", children = { tile("mg_tile0", "red", 660), tile("mg_tile1", "blue", 892) } },
    { type = "Node", name = "mg_book", X = 110, Y = 250,
      children = {
          { type = "Sprite", name = "mg_book_boards", filename = "mg_book_png", Z = 30 },
          { type = "Sound", name = "mg_book_page", filename = "page_turned_ogg", frames = { { 0, playSound = 1 }, { 6 } } },
          recipe(0, 0), recipe(1, 5),
      } },
    flame("mg_recipe_flame0", 1340), flame("mg_recipe_flame1", 1470),
    { type = "Sprite", name = "mg_boardlamp", filename = "mg_lamp_png", X = 744, Y = 40, Z = 30,
      frames = { { 0, X = 744, Y = 40, A = 0 }, { 24, X = 744, Y = 40, A = 1 } } },
    { type = "Sound", name = "mg_tile_set", filename = "6_stone_sound", frames = { { 0, playSound = 1 }, { 6 } } },
}
