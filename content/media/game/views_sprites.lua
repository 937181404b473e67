-- Backgrounds of the demo's views, drawn at each view's size, and the sprites the views' scenes lay
-- over them.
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

mg_hall_background = {
    Image0 = "mg_hall_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_east_wing_background = {
    Image0 = "mg_east_wing_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_west_wing_background = {
    Image0 = "mg_west_wing_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_bqueue_background = {
    Image0 = "mg_bqueue_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_groups_background = {
    Image0 = "mg_groups_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_color_background = {
    Image0 = "mg_color_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_pairs_background = {
    Image0 = "mg_pairs_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_jigsaw_background = {
    Image0 = "mg_jigsaw_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_jigsaw_swap_background = {
    Image0 = "mg_jigsaw_swap_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_symbols_background = {
    Image0 = "mg_symbols_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_right_place_background = {
    Image0 = "mg_right_place_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_discs_background = {
    Image0 = "mg_discs_png",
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

-- The carved box on the hall's shelf, and the trowel leaning on its tool board.
hall_box = {
    Image0 = "hall_box_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}

hall_trowel = {
    Image0 = "demo_trowel_png",
    Pos = { 0, 0 },
    Size = { 64, 64 },
}

-- The hall's cupboard with its doors open, and the garden's bed once dug.
cupboard_open = {
    Image0 = "cupboard_open_png",
    Pos = { 0, 0 },
    Size = { 384, 216 },
}

garden_dug = {
    Image0 = "garden_dug_png",
    Pos = { 0, 0 },
    Size = { 280, 140 },
}

study_background = {
    Image0 = "study_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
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

mg_sliders_background = {
    Image0 = "mg_sliders_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_key_background = {
    Image0 = "mg_key_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_cyclic_pairs_background = {
    Image0 = "mg_cyclic_pairs_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_chains_background = {
    Image0 = "mg_chains_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_circle_background = {
    Image0 = "mg_circle_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

mg_combination_background = {
    Image0 = "mg_combination_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

-- The west wing's ring stones.
mg_paths_background = {
    Image0 = "mg_paths_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

-- The west wing's ring locks.
mg_path_keys_background = {
    Image0 = "mg_path_keys_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

-- The west wing's pressure gauges.
mg_slider_background = {
    Image0 = "mg_slider_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

-- The west wing's picture frame.
mg_swap_background = {
    Image0 = "mg_swap_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

-- The west wing's clockwork.
mg_gears_background = {
    Image0 = "mg_gears_png",
    Pos = { 0, 0 },
    Size = { 1680, 1050 },
}

-- The amulets' case: the walnut box lined with velvet that the amulets button opens.
amulets_background = {
    Image0 = "amulets_case_png",
    Pos = { 0, 0 },
    Size = { 800, 600 },
}
