-- The menus of the "default" package: the UI scripts, their index, their sprite tables and pictures.
name = "default"
filelist = {
    { name = "ui_windows_lua", filename = "/ui/windows.lua" },
    { name = "main_menu_ui", filename = "/ui/main_menu.lua" },
    { name = "options_ui", filename = "/ui/options.lua" },
    { name = "ui_sprites_lua", filename = "/ui/ui_sprites.lua" },
    { name = "ui_panel_png", filename = "/ui/panel.png" },
    { name = "ui_button_png", filename = "/ui/button.png" },
    { name = "ui_check_box_png", filename = "/ui/check_box.png" },
    { name = "ui_check_mark_png", filename = "/ui/check_mark.png" },
    { name = "ui_slider_track_png", filename = "/ui/slider_track.png" },
    { name = "ui_slider_fill_png", filename = "/ui/slider_fill.png" },
    { name = "ui_slider_knob_png", filename = "/ui/slider_knob.png" },
    { name = "ui_list_back_png", filename = "/ui/list_back.png" },
    { name = "ui_selection_png", filename = "/ui/selection.png" },
    { name = "ui_scroller_png", filename = "/ui/scroller.png" },
    { name = "ui_scroll_knob_png", filename = "/ui/scroll_knob.png" },
    { name = "ui_edit_back_png", filename = "/ui/edit_back.png" },
}
