-- The notebook window: the open book over a shade, the section's page containers on its two pages,
-- the page numbers at the bottom corners and the arrows that turn the spreads. The pages themselves
-- are the two small tables at the end, made one spread at a time as records arrive.
local function fade(id, value)
    return { { target = id, property = "transparency", value = value, duration = 0.25 } }
end

local function faded(t)
    t.states = t.states or { { id = "onIdle", propertyChanges = fade(t.id, 1) } }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

local function arrow(id, side, x, command)
    return { id = id, class = "UIButton", position = { x, 770 }, size = { 96, 64 },
             childs = { { id = id .. "_face", class = "UISprite", imagename = "notebook_sprites_lua",
                          tablename = "notebook_arrow_" .. side, size = { 96, 64 } } } }
end

local function pageNumber(id, x)
    return { id = id, class = "UILabel", position = { x, 800 }, size = { 120, 40 }, text = "",
             fontPreset = "font_presets_lua:menuItem", color = { 90, 60, 30, 255 } }
end

-- Not modal: the in-game window's book button, above it, closes the notebook again.
notebook_window = faded({
    id = "notebook_window", class = "UIWidget", modal = 0, position = { 170, 90 },
    childs = {
        { id = "notebook_shade", class = "UISprite", imagename = "ui_sprites_lua", tablename = "shade",
          position = { -170, -90 }, size = { 1680, 1050 },
          states = { { id = "onIdle", propertyChanges = fade("notebook_shade", 0.7) } } },
        { id = "notebook_spread", class = "UISprite", imagename = "notebook_sprites_lua", tablename = "notebook_spread",
          size = { 1340, 870 } },
        { id = "section_notes", class = "UIWidget",
          childs = {
              { id = "cover", class = "UIWidget" },
              { id = "left_pages", class = "UIWidget", position = { 110, 90 } },
              { id = "right_pages", class = "UIWidget", position = { 720, 90 } },
          } },
        pageNumber("leftPageNumber", 300),
        pageNumber("rightPageNumber", 920),
        arrow("notebookLeft", "left", 90),
        arrow("notebookRight", "right", 1154),
    },
    events = { { element = "notebookLeft", slot = "clicked", command = "notebookListLeft" },
               { element = "notebookRight", slot = "clicked", command = "notebookListRight" } },
})

notebook_page_left = faded({ id = "notebook_page_left", class = "UIWidget", size = { 540, 660 } })
notebook_page_right = faded({ id = "notebook_page_right", class = "UIWidget", size = { 540, 660 } })
