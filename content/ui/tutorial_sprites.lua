-- The tutorial box's pictures: the parchment sheet and its buttons' face.
tutorial_box = { Image0 = "tutorial_box_png" }
tutorial_button = { Image0 = "ui_button_png" }
