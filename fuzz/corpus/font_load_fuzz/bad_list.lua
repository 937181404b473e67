Image = 'font_png'
CharList = { {65535, 0, 0, 4, 8}, 'x', {66, -4, 1e30, 0/0, 8}, {67} }
