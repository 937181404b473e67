-- Files of the "default" package.
name = "default"
filelist = {
    { name = "demo_settings_xml", filename = "/settings/demo_settings.xml" },
    { name = "demo_sprites_lua", filename = "/sprites/demo_sprites.lua" },
    { name = "demo_animation_lua", filename = "/sprites/demo_animation.lua" },
    { name = "demo_tile_png", filename = "/sprites/demo_tile.png" },
    { name = "demo_strip_png", filename = "/sprites/demo_strip.png" },
    { name = "comet_fx", filename = "/particles/comet_fx.xml" },
    { name = "burst_fx", filename = "/particles/burst_fx.xml" },
    { name = "glow_fx", filename = "/particles/glow_fx.xml" },
    { name = "blackout_screen_fx", filename = "/particles/blackout_screen_fx.xml" },
    { name = "backlight_fx", filename = "/particles/backlight_fx.xml" },
    { name = "do_action_fx", filename = "/particles/do_action_fx.xml" },
    { name = "flash_fx", filename = "/particles/flash_fx.xml" },
    { name = "top_particle_fx", filename = "/particles/top_particle_fx.xml" },
    { name = "bottom_particle_fx", filename = "/particles/bottom_particle_fx.xml" },
    { name = "fx_sprites_lua", filename = "/particles/fx_sprites.lua" },
    { name = "credits_movie_xml", filename = "/movies/credits.xml" },
    { name = "credits_movie_ogv", filename = "/movies/credits.ogv" },
    { name = "credits_movie_ogg", filename = "/movies/credits.ogg" },
    { name = "fx_dot_png", filename = "/particles/fx_dot.png" },
    { name = "fx_tail_png", filename = "/particles/fx_tail.png" },
}
