-- Sprites of the demo particle effects: a soft dot for sparks and glows, and a ribbon for tails (its
-- first frame is the strip the tail spreads along its length; the last 32 texels are the head).
s_dot = { Image0 = "fx_dot_png", Size = { 8, 8 }, BlendMode = "add" }
s_tail = { Image0 = "fx_tail_png", SrcRect0 = { 0, 0, 128, 8 }, BlendMode = "add" }
