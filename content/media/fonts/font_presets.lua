-- Text presets of the demo: alignments 0 left/top, 1 centre, 2 right/bottom; coefficients scale the
-- fixed 5-pixel spacing and line gap; colours are red, green, blue, alpha from 0 to 255.
menuItem = { font = "ui_font_fnt", halign = 1, valign = 1, xcoeff = 0.2, ycoeff = 1, wordWrap = 0,
             color = { 240, 226, 190, 255 } }
subtitle = { font = "ui_font_fnt", halign = 1, valign = 2, xcoeff = 0.2, ycoeff = 0.5, wordWrap = 1,
             color = { 255, 255, 255, 255 } }
caption = { font = "system_font_fnt", halign = 0, valign = 0, xcoeff = 0, ycoeff = 0, wordWrap = 1 }
tutorialText = { font = "ui_font_fnt", halign = 1, valign = 1, xcoeff = 0.1, ycoeff = 0.6, wordWrap = 1,
                 color = { 58, 36, 18, 255 } }
