-- Fonts and presets of the "default" package; the fonts and their images are made by qxfont.
name = "default"
filelist = {
    { name = "system_font_fnt", filename = "/fonts/system_font.fnt" },
    { name = "font2_image", filename = "/fonts/system_font.png" },
    { name = "ui_font_fnt", filename = "/fonts/ui_font.fnt" },
    { name = "ui_font_png", filename = "/fonts/ui_font.png" },
    { name = "font_presets_lua", filename = "/fonts/font_presets.lua" },
    -- The on-screen messages' font.
    { name = "font02_fnt", filename = "/fonts/font02.fnt" },
    { name = "font02_png", filename = "/fonts/font02.png" },
}
