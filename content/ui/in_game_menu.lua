-- The pause window of play: back to the game, the options, or out to the main menu, on a panel in the
-- middle of the screen over a shade. Hidden until the game opens it.
local function fade(id, value)
    return { { target = id, property = "transparency", value = value, duration = 0.25 } }
end

-- Every widget fades in when shown. Fading out is left to the loader's default "onHide", which it
-- hands down to the captions it adds to the buttons; a state of our own would stop it there and
-- leave the captions drawn over a hidden menu.
local function faded(t)
    t.states = t.states or { { id = "onIdle", propertyChanges = fade(t.id, 1) } }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

local function button(id, text, x, y)
    return {
        id = id, class = "UIButton", position = { x, y }, text = text, fontPreset = "font_presets_lua:menuItem",
        childs = { { id = id .. "_face", class = "UISprite", imagename = "ui_sprites_lua", tablename = "button",
                     size = { 220, 64 } } },
    }
end

in_game_menu = faded({
    id = "in_game_menu", class = "UIWidget", position = { 560, 385 },
    childs = {
        { id = "shade", class = "UISprite", imagename = "ui_sprites_lua", tablename = "shade",
          position = { -560, -385 }, size = { 1680, 1050 },
          states = { { id = "onIdle", propertyChanges = fade("shade", 0.6) } } },
        { id = "panel", class = "UISprite", imagename = "ui_sprites_lua", tablename = "panel", size = { 560, 340 } },
        { id = "title", class = "UILabel", position = { 20, 50 }, size = { 520, 60 }, text = "#in_game_menu_title",
          fontPreset = "font_presets_lua:menuItem", color = { 240, 220, 180, 255 } },
        button("btnResume", "#in_game_menu_resume", 50, 160),
        button("btnMainMenu", "#in_game_menu_main_menu", 290, 160),
        button("btnOptions", "#menu_options", 170, 250),
    },
    events = { { element = "btnResume", slot = "clicked", command = "hideWindow" },
               { element = "btnOptions", slot = "clicked", command = "showOptions" },
               { element = "btnMainMenu", slot = "clicked", command = "exitGame" } },
})
