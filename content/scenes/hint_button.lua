-- The hint button: a brass medallion at the bottom right whose three gems light one by one as the
-- charge fills (each fades in over frames 0 to 12), the eye on its glass (or the skip chevrons inside
-- a puzzle that allows it), a flash on each press and a glow once it is fully charged. The medallion's
-- glass is centred at (72, 70), where the hint's ribbons leave it. Deeper nodes are drawn first.
objects = {
    { type = "Sprite", name = "s_hint_base", filename = "hint_button_png", X = 0, Y = 0, Z = 10 },
    { type = "Sprite", name = "s_hint_hint_psd", filename = "hint_icon_png", X = 36, Y = 34, Z = 6 },
    { type = "Sprite", name = "s_skip_hint_psd", filename = "hint_skip_png", X = 36, Y = 34, Z = 6, Enable = 0 },
    { type = "Sprite", name = "stage1", filename = "hint_gem_png", X = 10, Y = 76, Z = 4,
      frames = { { 0, A = 0 }, { 12, A = 1 } } },
    { type = "Sprite", name = "stage2", filename = "hint_gem_png", X = 60, Y = 0, Z = 4,
      frames = { { 0, A = 0 }, { 12, A = 1 } } },
    { type = "Sprite", name = "stage3", filename = "hint_gem_png", X = 110, Y = 76, Z = 4,
      frames = { { 0, A = 0 }, { 12, A = 1 } } },
    { type = "Sprite", name = "click", filename = "hint_flash_png", X = -8, Y = -10, Z = 2,
      frames = { { 0, A = 0 }, { 3, A = 1 }, { 14, A = 0 } } },
    { type = "ParticleFX", name = "glow", filename = "glow_fx", X = 72, Y = 70, Z = 1, emitCoef = 0 },
}
