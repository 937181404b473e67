-- The inventory panel at the foot of the play screen: a wooden tray with three contents that take
-- turns, the held items (a paged row of a hundred slots between two arrows), the things a
-- hidden-object scene asks for (six lines under a caption), and a minigame's briefing. The window
-- never blocks the windows under it.
local kSlots = 100
local kSlotWidth = 200  -- the objects list's itemsDistance
local kAreaHeight = 108

local function fade(id, value, duration)
    return { { target = id, property = "transparency", value = value, duration = duration or 0.25 } }
end

-- Every widget fades in as it enters its idle state (the kit gives each a fade-out of its own).
local function faded(t)
    t.states = t.states or { { id = "onIdle", propertyChanges = fade(t.id, 1) } }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

local function label(id, x, y, w, h, text, color)
    return { id = id, class = "UILabel", position = { x, y }, size = { w, h }, text = text or "",
             fontPreset = "font_presets_lua:menuItem", color = color or { 246, 232, 196, 255 } }
end

-- One slot of the row: the recess, the item's picture (placed by the list), the counter of a group's
-- parts, and the caption on its dark strip, which the list sizes to the text.
local function slot(n)
    return {
        id = "panel_item" .. n, class = "UIWidget", position = { (n - 1) * kSlotWidth, 0 },
        childs = {
            { id = "panel_item_recess", class = "UISprite", imagename = "ui_sprites_lua", tablename = "inv_recess",
              position = { 42, 2 }, size = { 116, 80 } },
            { id = "panel_item_image", class = "UISprite" },
            label("panel_item_count", 134, 58, 56, 24, "", { 255, 214, 120, 255 }),
            { id = "panel_item_caption_back", class = "UISprite", imagename = "ui_sprites_lua",
              tablename = "inv_caption", position = { 0, 80 }, size = { 160, 26 } },
            label("panel_item_caption", -7, 80, kSlotWidth, 26),
        },
    }
end

local slots = {}
for n = 1, kSlots do slots[n] = slot(n) end

-- A line of the hidden-object list; the panel behaviour fades its text.
local function line(n)
    local column = (n - 1) % 3
    local row = math.floor((n - 1) / 3)
    return { id = "hos_item" .. n, class = "UIWidget", position = { 50 + column * 300, 40 + row * 38 },
             childs = { label("hos_item_text", 0, 0, 300, 34) } }
end

local hosChilds = { label("Count", 0, 4, 1000, 32, "", { 255, 214, 120, 255 }) }
for n = 1, 6 do hosChilds[#hosChilds + 1] = line(n) end

-- The panel and each behaviour's element are shown as windows of their own: none is modal, or it
-- would shut off the play screen's buttons beneath it.
InventoryPanel = faded({
    id = "inventory_panel", class = "UIWidget", position = { 440, 930 }, modal = 0,
    childs = {
        { id = "inventory_panel_back", class = "UISprite", imagename = "ui_sprites_lua", tablename = "inv_panel",
          size = { 1000, 120 } },
        {
            id = "objects_list", class = "UIWidget", modal = 0,
            childs = {
                { id = "objects_list_left", class = "UIButton", position = { 22, 21 },
                  childs = { { id = "objects_list_left_face", class = "UISprite", imagename = "ui_sprites_lua",
                               tablename = "inv_arrow_left", size = { 52, 78 } } } },
                { id = "objects_list_right", class = "UIButton", position = { 926, 21 },
                  childs = { { id = "objects_list_right_face", class = "UISprite", imagename = "ui_sprites_lua",
                               tablename = "inv_arrow_right", size = { 52, 78 } } } },
                -- Three slots a page, four in view: the last page ends one slot past the last item. The
                -- kit's scroll area would take every click over it; the list tests its slots itself.
                { id = "objects_list_area", class = "UIScrollArea", position = { 100, 6 },
                  size = { 4 * kSlotWidth, kAreaHeight }, orientation = "hor", kinetic = 1, kineticSpeed = 2400,
                  notSelecting = 1, childs = slots },
            },
        },
        { id = "hos_list", class = "UIWidget", modal = 0, childs = hosChilds },
        {
            id = "brief_panel", class = "UIWidget", modal = 0,
            childs = {
                { id = "brief_text", class = "UILabel", position = { 80, 10 }, size = { 840, 100 }, text = "",
                  fontPreset = "font_presets_lua:subtitle", valign = 1, color = { 246, 232, 196, 255 } },
            },
        },
    },
})
