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

study_background = {
    Image0 = "study_png",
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

-- The box of matches from the study, three uses to a box.
demo_matches_item = {
    Image0 = "demo_matches_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}

-- The lantern, put together from its two parts.
demo_lantern_item = {
    Image0 = "demo_lantern_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}

-- The lantern's frame, one of its two parts.
demo_lantern_base_item = {
    Image0 = "demo_lantern_base_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}

-- The lantern's glass, the other part.
demo_lantern_glass_item = {
    Image0 = "demo_lantern_glass_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}
