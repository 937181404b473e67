-- The main menu state's window over its scene: the title, the current player's name and six buttons
-- on the framed panel. The buttons run the actions the menu binds under the names of its settings.
local function faded(t)
    t.states = t.states or {
        { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.25 } } },
    }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

-- A switched-off button (more games without any) stays in its place, dimmed.
local function menuButton(id, text, y)
    local face = id .. "_face"
    local function alpha(value)
        return { { target = id, property = "transparency", value = value, duration = 0.25 },
                 { target = face, property = "transparency", value = value, duration = 0.25 } }
    end
    return {
        id = id, class = "UIButton", position = { 100, y },
        states = { { id = "onIdle", propertyChanges = alpha(1) }, { id = "onDisable", propertyChanges = alpha(0.35) } },
        text = text, fontPreset = "font_presets_lua:menuItem",
        childs = { { id = id .. "_face", class = "UISprite", imagename = "ui_sprites_lua", tablename = "button" } },
    }
end

local function click(element, command) return { element = element, slot = "clicked", command = command } end

mainmenu_wnd = faded({
    id = "mainmenu_wnd", class = "UIWidget", modal = 0, position = { 560, 185 },
    childs = {
        { id = "panel", class = "UISprite", imagename = "ui_sprites_lua", tablename = "panel" },
        { id = "sparkle", class = "UIParticleFX", filename = "glow_fx", position = { 280, 60 } },
        { id = "title", class = "UILabel", position = { 0, 24 }, size = { 560, 60 },
          text = "#PELLMORA_TITLE", fontPreset = "font_presets_lua:menuItem", color = { 240, 200, 100, 255 } },
        { id = "profileName", class = "UILabel", position = { 0, 84 }, size = { 560, 40 },
          text = "", fontPreset = "font_presets_lua:menuItem", color = { 180, 200, 240, 255 } },
        menuButton("play", "#menu_play", 150),
        menuButton("options", "#menu_options", 230),
        menuButton("profiles", "#menu_profiles", 310),
        menuButton("more_games", "#menu_more_games", 390),
        menuButton("credits", "#menu_credits", 470),
        menuButton("exit", "#menu_exit", 580),
    },
    events = {
        click("play", "mainMenu_btnPlayClicked"),
        click("options", "mainMenu_btnOptionsClicked"),
        click("profiles", "mainMenu_btnProfileClicked"),
        click("more_games", "mainMenu_btnMoreGamesClicked"),
        click("credits", "MMOptionsAuthors"),
        click("exit", "mainMenu_btnExitClicked"),
    },
})
