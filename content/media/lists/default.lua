-- Files of the "default" package.
name = "default"
filelist = {
    { name = "demo_settings_xml", filename = "/settings/demo_settings.xml" },
    { name = "demo_sprites_lua", filename = "/sprites/demo_sprites.lua" },
    { name = "demo_animation_lua", filename = "/sprites/demo_animation.lua" },
    { name = "demo_tile_png", filename = "/sprites/demo_tile.png" },
    { name = "demo_strip_png", filename = "/sprites/demo_strip.png" },
}
