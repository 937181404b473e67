-- The pictures of the demo's menus, one sprite table each; the pictures are drawn by qximage.
panel = { Image0 = "ui_panel_png" }
button = { Image0 = "ui_button_png" }
check_box = { Image0 = "ui_check_box_png" }
check_mark = { Image0 = "ui_check_mark_png" }
slider_track = { Image0 = "ui_slider_track_png" }
slider_fill = { Image0 = "ui_slider_fill_png" }
slider_knob = { Image0 = "ui_slider_knob_png" }
list_back = { Image0 = "ui_list_back_png" }
selection = { Image0 = "ui_selection_png" }
scroller = { Image0 = "ui_scroller_png" }
scroll_knob = { Image0 = "ui_scroll_knob_png" }
edit_back = { Image0 = "ui_edit_back_png" }
shade = { Image0 = "ui_shade_png" }
menu_button = { Image0 = "ui_menu_button_png" }
notebook_icon = { Image0 = "notebook_book_png" }
-- The inventory panel: its tray, the arrows that page the items, a slot's recess and a caption's strip.
inv_panel = { Image0 = "ui_inv_panel_png" }
inv_arrow_left = { Image0 = "ui_inv_arrow_left_png" }
inv_arrow_right = { Image0 = "ui_inv_arrow_right_png" }
inv_recess = { Image0 = "ui_inv_recess_png" }
inv_caption = { Image0 = "ui_inv_caption_png" }
