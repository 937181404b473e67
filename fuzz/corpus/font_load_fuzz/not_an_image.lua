Image = 'system_font_fnt'
CharList = { {65, 0, 0, 4, 8} }
