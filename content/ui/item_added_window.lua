-- The window that shows an item just taken: its picture on a card, its name under it and a button
-- that sends it on into the inventory panel. A click outside the card closes it as well.
local function fade(id, value)
    return { { target = id, property = "transparency", value = value, duration = 0.2 } }
end

local function faded(t)
    t.states = t.states or { { id = "onIdle", propertyChanges = fade(t.id, 1) } }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

ItemAddedWindow = faded({
    id = "item_added_window", class = "UIWidget", position = { 640, 290 },
    childs = {
        { id = "window", class = "UISprite", imagename = "ui_sprites_lua", tablename = "panel", size = { 400, 420 } },
        { id = "title", class = "UILabel", position = { 20, 28 }, size = { 360, 50 }, text = "#item_added_title",
          fontPreset = "font_presets_lua:menuItem", color = { 240, 220, 180, 255 } },
        -- The item's picture is centred on (1, 88) of this widget.
        { id = "image", class = "UISprite", position = { 199, 112 } },
        { id = "itemName", class = "UILabel", position = { 20, 290 }, size = { 360, 44 },
          fontPreset = "font_presets_lua:menuItem", color = { 255, 250, 235, 255 } },
        { id = "btnTake", class = "UIButton", position = { 90, 340 }, text = "#item_added_take",
          fontPreset = "font_presets_lua:menuItem",
          childs = { { id = "btnTake_face", class = "UISprite", imagename = "ui_sprites_lua", tablename = "button",
                       size = { 220, 64 } } } },
    },
    events = { { element = "btnTake", slot = "clicked", command = "closeItemAddedWindow" } },
})
