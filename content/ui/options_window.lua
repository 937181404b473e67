-- The options windows: the main menu's ("main_options") and the game's ("options_window"), alike but
-- for the names their buttons' actions are bound under. Three volume sliders, full screen and the
-- system cursor, then Difficulty, Credits and Back. The main menu's shade lies behind its window;
-- in the game the pause menu's own shade does that, and the game hides this one.
local function faded(t)
    t.states = t.states or {
        { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.25 } } },
    }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

local function picture(id, table, x, y, size)
    return { id = id, class = "UISprite", imagename = "ui_sprites_lua", tablename = table, position = { x, y },
             size = size }
end

local function caption(id, text, y)
    return { id = id, class = "UILabel", position = { 80, y }, size = { 400, 36 }, text = text,
             font = "ui_font_fnt", halign = 0, valign = 1, xcoeff = 0.2, color = { 230, 220, 200, 255 } }
end

local function slider(id, text, y)
    return {
        caption(id .. "_label", text, y),
        picture(id .. "_track", "slider_track", 80, y + 44),
        { id = id, class = "UIProgressBar", position = { 80, y + 44 }, bar = id .. "_fill", thumb = id .. "_knob",
          childs = { picture(id .. "_fill", "slider_fill", 0, 0), picture(id .. "_knob", "slider_knob", 0, -8) } },
    }
end

local function checkBox(id, text, y)
    return {
        { id = id, class = "UICheckBox", position = { 80, y }, thumb = id .. "_tick",
          childs = { picture(id .. "_box", "check_box", 0, 0), picture(id .. "_tick", "check_mark", 8, 8) } },
        { id = id .. "_label", class = "UILabel", position = { 150, y }, size = { 330, 50 }, text = text,
          font = "ui_font_fnt", halign = 0, valign = 1, xcoeff = 0.2, color = { 230, 220, 200, 255 } },
    }
end

local function button(id, text, x, y)
    return {
        id = id, class = "UIButton", position = { x, y }, text = text, fontPreset = "font_presets_lua:menuItem",
        childs = { picture(id .. "_face", "button", 0, 0, { 220, 64 }) },
    }
end

local function optionsWindow(id, prefix)
    local childs = {
        { id = "blackQuad", class = "UISprite", imagename = "ui_sprites_lua", tablename = "shade",
          position = { -560, -185 }, size = { 1680, 1050 },
          states = { { id = "onIdle", propertyChanges = {
              { target = "blackQuad", property = "transparency", value = 0.6, duration = 0.25 } } } } },
        picture("panel", "panel", 0, 0),
        { id = "title", class = "UILabel", position = { 0, 24 }, size = { 560, 50 }, text = "#menu_options",
          fontPreset = "font_presets_lua:menuItem", color = { 240, 200, 100, 255 } },
    }
    local function add(list) for _, w in ipairs(list) do childs[#childs + 1] = w end end
    add(slider("musicProgressBar", "#options_music", 84))
    add(slider("soundProgressBar", "#options_sound", 174))
    add(slider("ambientProgressBar", "#options_ambient", 264))
    add(checkBox("fullscreenCheckbox", "#options_fullscreen", 372))
    add(checkBox("systemCursorCheckbox", "#options_system_cursor", 436))
    add({ button("btnDiff", "#options_difficulty", 50, 510), button("btnAuthors", "#menu_credits", 290, 510),
          button("btnBack", "#options_back", 170, 590) })
    return faded({
        id = id, class = "UIWidget", position = { 560, 185 }, childs = childs,
        events = { { element = "btnDiff", slot = "clicked", command = prefix .. "Diff" },
                   { element = "btnAuthors", slot = "clicked", command = prefix .. "Authors" },
                   { element = "btnBack", slot = "clicked", command = prefix .. "Hide" } },
    })
end

main_options = optionsWindow("main_options", "MMOptions")
options_window = optionsWindow("options_window", "IGOptions")
