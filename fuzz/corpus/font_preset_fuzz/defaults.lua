Skip = {}
t = { font = 'missing_font' }
