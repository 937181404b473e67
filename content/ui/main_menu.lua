-- The demo's main menu on the 1680 x 1050 screen: the menu scene behind a framed panel with the title,
-- a glow and four buttons. "Options" opens the options window; "Exit" closes the menu.
-- Every widget fades in when its window is shown and out when it is hidden.
local function faded(t)
    t.states = t.states or {
        { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.25 } } },
    }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

local function menuButton(id, text, y)
    return {
        id = id, class = "UIButton", position = { 100, y },
        text = text, fontPreset = "font_presets_lua:menuItem",
        childs = { { id = id .. "_face", class = "UISprite", imagename = "ui_sprites_lua", tablename = "button" } },
    }
end

main_menu = faded({
    id = "main_menu", class = "UIWidget", modal = 0,
    childs = {
        { id = "backdrop", class = "UISceneNode", scene = "main_menu_scene_xml", position = { 328, 141 } },
        { id = "panel_window", class = "UIWidget", position = { 560, 185 },
          childs = {
              { id = "panel", class = "UISprite", imagename = "ui_sprites_lua", tablename = "panel" },
              { id = "sparkle", class = "UIParticleFX", filename = "glow_fx", position = { 280, 80 } },
              { id = "title", class = "UILabel", position = { 0, 40 }, size = { 560, 60 },
                text = "#PELLMORA_TITLE", fontPreset = "font_presets_lua:menuItem", color = { 240, 200, 100, 255 } },
              menuButton("new_game", "#menu_new_game", 170),
              menuButton("continue", "#menu_continue", 260),
              menuButton("options_button", "#menu_options", 350),
              menuButton("exit", "#menu_exit", 530),
          } },
    },
    events = {
        { element = "options_button", slot = "clicked", command = "show: options" },
        { element = "exit", slot = "clicked", command = "hide: main_menu" },
    },
})
