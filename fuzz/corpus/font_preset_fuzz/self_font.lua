t = { font = 'input', color = { 1, 2 } }
Image = 'font_png'
CharList = { {65, 0, 0, 4, 8}, {66, 4, 0, 4, 8} }
