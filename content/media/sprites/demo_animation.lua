-- The strip's animation: each frame shows the next 32 x 32 cell while the sprite slides and turns.
Animation = {
    loop = 1,
    speedCoef = 1,
    Frames = {
        { duration = 0.25, SrcRect0 = { 0, 0, 32, 32 },   pos = { 500, 100 }, angle = 0,  color = { 255, 255, 255, 255 } },
        { duration = 0.25, SrcRect0 = { 32, 0, 64, 32 },  pos = { 540, 100 }, angle = 30, color = { 255, 255, 255, 220 } },
        { duration = 0.25, SrcRect0 = { 64, 0, 96, 32 },  pos = { 580, 100 }, angle = 60, color = { 255, 255, 255, 255 } },
        { duration = 0.25, SrcRect0 = { 96, 0, 128, 32 }, pos = { 540, 100 }, angle = 30, color = { 255, 255, 255, 220 } },
    },
}
