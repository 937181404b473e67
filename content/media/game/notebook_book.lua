-- The closed notebook on the play screen and its three animations. The book takes the place of the
-- in-game window's "book" widget; the notebook writes the positions itself (it rises by "upping" while
-- opening and sinks back while closing), so "pos" here only says that the book moves.
local function book(frames)
    return { Image0 = "notebook_book_png", Pos = { 0, 0 }, Size = { 160, 112 },
             Animation = { loop = 0, speedCoef = 1, Frames = frames } }
end

-- Opening: the book lifts, turns a little and fades as the window comes in over it.
book_opening = book({
    { duration = 0.08, pos = { 0, 0 }, angle = 0, scale = { 1, 1 }, color = { 255, 255, 255, 255 } },
    { duration = 0.08, pos = { 0, 0 }, angle = -4, scale = { 1.08, 1.08 }, color = { 255, 255, 255, 255 } },
    { duration = 0.08, pos = { 0, 0 }, angle = -8, scale = { 1.16, 1.16 }, color = { 255, 255, 255, 200 } },
    { duration = 0.08, pos = { 0, 0 }, angle = -10, scale = { 1.22, 1.22 }, color = { 255, 255, 255, 120 } },
    { duration = 0.08, pos = { 0, 0 }, angle = -12, scale = { 1.26, 1.26 }, color = { 255, 255, 255, 40 } },
})

-- Hovering (and greeting a new record): frames 0 to 3 raise the book, played back to lower it.
book_hover = book({
    { duration = 0.06, pos = { 0, 0 }, angle = 0, scale = { 1, 1 }, color = { 255, 255, 255, 255 } },
    { duration = 0.06, pos = { 0, 0 }, angle = -2, scale = { 1.04, 1.04 }, color = { 255, 255, 255, 255 } },
    { duration = 0.06, pos = { 0, 0 }, angle = -3, scale = { 1.08, 1.08 }, color = { 255, 255, 255, 255 } },
    { duration = 0.06, pos = { 0, 0 }, angle = -4, scale = { 1.1, 1.1 }, color = { 255, 255, 255, 255 } },
})

-- Closing: the book comes back from above and settles. The frames stand as the opening's (settled first,
-- at the top last) and the settings play them backwards, from the top down to the book's place.
book_closing = book({
    { duration = 0.08, pos = { 0, 0 }, angle = 0, scale = { 1, 1 }, color = { 255, 255, 255, 255 } },
    { duration = 0.08, pos = { 0, 0 }, angle = 1, scale = { 0.98, 0.98 }, color = { 255, 255, 255, 255 } },
    { duration = 0.08, pos = { 0, 0 }, angle = -3, scale = { 1.06, 1.06 }, color = { 255, 255, 255, 255 } },
    { duration = 0.08, pos = { 0, 0 }, angle = -8, scale = { 1.16, 1.16 }, color = { 255, 255, 255, 160 } },
    { duration = 0.08, pos = { 0, 0 }, angle = -12, scale = { 1.26, 1.26 }, color = { 255, 255, 255, 40 } },
})
