-- The options window over the main menu: full screen, the volume slider, the profile list with its
-- scroll bar, the player's name and "Back". Modal while shown; hidden until the menu opens it.
-- Every widget fades in when its window is shown and out when it is hidden.
local function faded(t)
    t.states = t.states or {
        { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.25 } } },
    }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

local function caption(id, text, y)
    return { id = id, class = "UILabel", position = { 60, y }, size = { 440, 30 }, text = text,
             font = "ui_font_fnt", halign = 0, valign = 1, xcoeff = 0.2, color = { 230, 220, 200, 255 } }
end

local function picture(id, table, x, y)
    return { id = id, class = "UISprite", imagename = "ui_sprites_lua", tablename = table, position = { x, y } }
end

options = faded({
    id = "options", class = "UIWidget", position = { 560, 185 },
    childs = {
        picture("panel", "panel", 0, 0),
        { id = "title", class = "UILabel", position = { 0, 24 }, size = { 560, 50 },
          text = "#menu_options", fontPreset = "font_presets_lua:menuItem", color = { 240, 200, 100, 255 } },

        { id = "fullscreen", class = "UICheckBox", position = { 60, 100 }, thumb = "tick",
          childs = { picture("box", "check_box", 0, 0), picture("tick", "check_mark", 8, 8) } },
        { id = "fullscreen_label", class = "UILabel", position = { 120, 100 }, size = { 380, 40 },
          text = "Full screen", font = "ui_font_fnt", halign = 0, valign = 1, xcoeff = 0.2,
          color = { 230, 220, 200, 255 } },

        caption("volume_label", "Volume", 160),
        picture("volume_track", "slider_track", 80, 200),
        { id = "volume", class = "UIProgressBar", position = { 80, 200 }, bar = "fill", thumb = "knob",
          childs = { picture("fill", "slider_fill", 0, 0), picture("knob", "slider_knob", 0, -8) } },

        caption("profiles_label", "Profiles", 250),
        picture("profiles_back", "list_back", 60, 285),
        { id = "profiles", class = "UIListView", position = { 70, 290 }, size = { 360, 190 }, lineHeight = 38,
          fontPreset = "font_presets_lua:menuItem", progressBar = "profile_scroller",
          selectionImagename = "ui_sprites_lua", selectionTablename = "selection" },
        { id = "profile_scroller", class = "UIProgressBar", position = { 452, 285 }, orientation = 1, step = 0.25,
          thumb = "scroll_knob",
          childs = { picture("scroll_groove", "scroller", 0, 0), picture("scroll_knob", "scroll_knob", 0, 0) } },

        caption("name_label", "Your name", 500),
        picture("name_back", "edit_back", 90, 535),
        { id = "player_name", class = "UITextEdit", position = { 90, 535 }, size = { 380, 48 }, maxLength = 16,
          fontPreset = "font_presets_lua:menuItem", filterSpecialCharacters = 1 },

        { id = "back", class = "UIButton", position = { 100, 600 }, text = "Back", fontPreset = "font_presets_lua:menuItem",
          childs = { picture("back_face", "button", 0, 0) } },
    },
    events = {
        { element = "back", slot = "clicked", command = "hide: options" },
    },
})
