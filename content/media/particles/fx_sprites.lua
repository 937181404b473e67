-- Sprites of the demo particle effects: untextured cells until the effect images exist.
s_dot = { Size = { 8, 8 }, BlendMode = "add" }
s_tail = { Size = { 16, 16 }, BlendMode = "add" }
