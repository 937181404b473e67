Skip = { font = 42, halign = -1, valign = 1e20, xcoeff = 'x', ycoeff = -0.5, wordWrap = 'yes', color = { 300, -1, 0.5, 'a' } }
Sub = 3
t = { font = '' }
