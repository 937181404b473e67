-- The credits window: one button at the bottom that leaves the credits; it fades in over the scene.
local function fadeIn(id)
    return { { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1, duration = 0.6 } } } }
end

authors_wnd = {
    id = "authors_wnd", class = "UIWidget", position = { 0, 0 }, size = { 1680, 1050 }, modal = 0,
    states = fadeIn("authors_wnd"),
    childs = {
        { id = "back", class = "UIButton", position = { 1340, 940 }, size = { 256, 64 }, states = fadeIn("back"),
          text = "Back", font = "ui_font_fnt", color = { 48, 28, 8, 255 },
          childs = {
              { id = "face", class = "UISprite", imagename = "authors_sprites_lua", tablename = "back_button",
                size = { 256, 64 }, states = fadeIn("face") },
          } },
    },
    events = { { element = "back", slot = "clicked", command = "changeState" } },
}
