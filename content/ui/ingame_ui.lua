-- The in-game window over the play screen: the notebook's place at the top left, beside the amulets
-- button (the book that the notebook draws there rises under the pointer, and a click on it opens or
-- closes the notebook), the menu button at the top right, below where a cut scene's SKIP stands (a
-- click that ends a cut scene must not open the menu), and the hint button at the bottom right, where
-- the hints' ribbons start. The views keep their hot spots clear of the top edge; the inventory
-- panel has the bottom edge.
local function faded(t)
    t.states = t.states or {
        { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.3 } } },
    }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

-- A hit area of that size that draws nothing.
local function area(id, size)
    return { id = id, class = "UISprite", imagename = "ui_sprites_lua", tablename = "shade", size = size,
              states = { { id = "onIdle", propertyChanges = {
                  { target = id, property = "transparency", value = 0, duration = 0 } } } } }
end

InGame = faded({
    -- Not modal: it lies under the panel and the other windows of play and must not shut them off.
    id = "ingame", class = "UIWidget", modal = 0, position = { 0, 0 },
    childs = {
        -- The closed book's picture: the notebook hides it and draws the book in its place.
        { id = "book", class = "UISprite", imagename = "ui_sprites_lua", tablename = "notebook_icon",
          position = { 170, 24 }, size = { 160, 112 } },
        { id = "btnNotebook", class = "UIButton", position = { 170, 24 }, childs = { area("btnNotebook_area", { 160, 112 }) } },
        -- The hint system draws the button itself (its charge, stages and icons): this takes the click.
        { id = "btnHint", class = "UIButton", position = { 1456, 853 }, childs = { area("btnHint_area", { 128, 128 }) } },
        { id = "btnMenu", class = "UIButton", position = { 1548, 108 },
          childs = { { id = "btnMenu_face", class = "UISprite", imagename = "ui_sprites_lua", tablename = "menu_button",
                       size = { 112, 64 } } } },
    },
    events = { { element = "btnNotebook", slot = "clicked", command = "notebookPushed" },
               { element = "btnHint", slot = "clicked", command = "hintClicked" },
               { element = "btnMenu", slot = "clicked", command = "menuClicked" } },
})
