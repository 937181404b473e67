-- The study: ten things to find about the desk, the shelf and the floor, each a sprite node of its
-- own that its hidden-object item names.
objects = {
    { type = "Sprite", name = "candle", filename = "study_candle_png", tablename = "default", X = 250, Y = 410, Z = 10 },
    { type = "Sprite", name = "pocket_watch", filename = "study_pocket_watch_png", tablename = "default", X = 1290, Y = 560, Z = 10 },
    { type = "Sprite", name = "teacup", filename = "study_teacup_png", tablename = "default", X = 820, Y = 428, Z = 10 },
    { type = "Sprite", name = "spectacles", filename = "study_spectacles_png", tablename = "default", X = 560, Y = 450, Z = 10 },
    { type = "Sprite", name = "apple", filename = "study_apple_png", tablename = "default", X = 1410, Y = 650, Z = 10 },
    { type = "Sprite", name = "quill", filename = "study_quill_png", tablename = "default", X = 660, Y = 390, Z = 10 },
    { type = "Sprite", name = "gold_ring", filename = "study_gold_ring_png", tablename = "default", X = 960, Y = 900, Z = 10 },
    { type = "Sprite", name = "magnifier", filename = "study_magnifier_png", tablename = "default", X = 200, Y = 860, Z = 10 },
    { type = "Sprite", name = "scroll", filename = "study_scroll_png", tablename = "default", X = 1250, Y = 370, Z = 10 },
    { type = "Sprite", name = "hourglass", filename = "study_hourglass_png", tablename = "default", X = 1490, Y = 500, Z = 10 },
}
