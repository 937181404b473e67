-- The credits window: one button at the bottom that leaves the credits.
authors_wnd = {
    id = "authors_wnd", class = "UIWidget", position = { 0, 0 }, size = { 1680, 1050 }, modal = 0,
    childs = {
        { id = "back", class = "UIButton", position = { 1340, 940 }, size = { 256, 64 },
          childs = {
              { id = "face", class = "UISprite", imagename = "credits_button_png" },
              { id = "label", class = "UILabel", text = "Back", font = "ui_font_fnt", size = { 256, 64 },
                position = { 0, 14 } },
          } },
    },
    events = { { element = "back", slot = "clicked", command = "changeState" } },
}
