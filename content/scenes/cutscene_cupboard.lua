-- The hall's cupboard opening, played as a cut scene: the door swings back on its hinge, the light
-- inside brightens, and the trowel on the shelf glints. 24 frames a second: three stages of 3 s.
local s = 3.28125  -- the 512 x 320 pictures over the 1680 x 1050 screen
objects = {
    { type = "Sprite", name = "cupboard_backdrop", filename = "cutscene_cupboard_hall_png", Z = 100,
      scaleX = s, scaleY = s },
    { type = "Sprite", name = "cupboard_light", filename = "cutscene_cupboard_light_png", X = 533, Y = 208,
      Z = 40, scaleX = 2.4, scaleY = 2.4, A = 0,
      frames = { loop = 0, { 0, A = 0 }, { 60, A = 0 }, { 144, A = 0.95 }, { 216, A = 0.8 } },
      children = {
          { type = "Sprite", name = "trowel_glint", filename = "cutscene_trowel_glint_png", X = 111, Y = 113,
            Z = 10, A = 0,
            frames = { loop = 0, { 0, A = 0 }, { 150, A = 0 }, { 168, A = 1 }, { 186, A = 0.25 },
                       { 202, A = 1 }, { 216, A = 0.6 } } },
      } },
    { type = "Sprite", name = "cupboard_door", filename = "cutscene_cupboard_door_png", X = 623.4, Y = 177.2,
      Z = 20, scaleX = s, scaleY = s,
      frames = { loop = 0, { 0, scaleX = s }, { 18, scaleX = 3.1 },
                 { 72, scaleX = 0.42, R = 0.5, G = 0.5, B = 0.5 } } },
}
