-- Backgrounds of the demo's views, stretched over each view's rectangle.
location01_background = {
    Image0 = "location01_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

location02_background = {
    Image0 = "location02_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

garden_background = {
    Image0 = "garden_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

closeup01_background = {
    Image0 = "closeup01_png",
    Pos = { 0, 0 },
    Size = { 800, 600 },
}

-- The chest's key as the inventory shows it.
demo_key_item = {
    Image0 = "demo_key_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}

-- The garden trowel as the inventory shows it.
demo_trowel_item = {
    Image0 = "demo_trowel_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}
