Image = 'font_png'
