Skip = { font = 'system_font_fnt', color = { 200, 100, 50, 255 }, halign = 2, valign = 1, xcoeff = 1 }
Sub = { font = 'system_font_fnt', halign = 1, wordWrap = true, ycoeff = 2 }
