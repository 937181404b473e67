-- The hint ribbons' trail: a warm strip spread along each ribbon, drawn adding light.
s_trail_png = { Image0 = "hint_trail_png", SrcRect0 = { 0, 0, 128, 16 }, BlendMode = "add" }
