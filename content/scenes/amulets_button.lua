-- The amulets button: the silver locket at the top left of the play screen. Frame 5 lifts it under the
-- pointer; frames 10 to 20 are its opening: it swings, grows and brightens as the case is opened.
-- The glow behind it is restarted whenever the button rests.
local px, py = 64, 72  -- the locket's centre, about which it turns and grows
objects = {
    { type = "ParticleFX", name = "amulets_fx", filename = "glow_fx", X = px, Y = py, Z = 50,
      frames = { loop = 1, { 0, play = 1 }, { 48, play = 1 } } },
    { type = "Sprite", name = "locket", filename = "amulets_button_png", X = 0, Y = 0, Z = 10,
      PivotPointX = px, PivotPointY = py,
      frames = { loop = 0,
                 { 0, scaleX = 1, scaleY = 1, angle = 0 },
                 { 5, scaleX = 1.08, scaleY = 1.08, angle = -4 },
                 { 10, scaleX = 1, scaleY = 1, angle = 0 },
                 { 13, scaleX = 1.12, scaleY = 1.12, angle = -14 },
                 { 16, scaleX = 1.18, scaleY = 1.18, angle = 10 },
                 { 20, scaleX = 1.3, scaleY = 1.3, angle = 0, R = 1, G = 0.95, B = 0.8 } } },
}
