-- The notebook's pictures: the open spread behind the pages and the page arrows.
notebook_spread = { Image0 = "notebook_spread_png", Pos = { 0, 0 }, Size = { 1340, 870 } }
notebook_arrow_left = { Image0 = "notebook_arrow_left_png", Pos = { 0, 0 }, Size = { 96, 64 } }
notebook_arrow_right = { Image0 = "notebook_arrow_right_png", Pos = { 0, 0 }, Size = { 96, 64 } }
