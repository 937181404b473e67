-- Sprites of the credits window.
back_button = { Image0 = "credits_button_png" }
