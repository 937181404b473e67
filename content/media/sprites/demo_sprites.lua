-- Sprite tables of the demo: a plain image, a meshed one with coloured corners, and an animation strip.
demo_tile = {
    Image0 = "demo_tile_png",
    Pos = { 100, 80 },
    Angle = 15,
    BlendMode = "alpha",
}

demo_mesh = {
    Image0 = "demo_tile_png",
    Pos = { 300, 80 },
    Size = { 128, 128 },
    Color = { 255, 255, 255, 255 },
    Mesh = {
        sizeX = 2, sizeY = 2,
        Vertecies = {
            { x = 1, y = 1, Pos = { 72, 56 }, Color = { 255, 200, 120, 255 } },
            { x = 2, y = 0, Pos = { 128, -12 }, Color = { 255, 255, 255, 160 } },
        },
    },
}

demo_strip = {
    Image0 = "demo_strip_png",
    SrcRect0 = { 0, 0, 32, 32 },
    Pos = { 500, 100 },
    MirrorH = 0,
    BlendMode = "add",
}
