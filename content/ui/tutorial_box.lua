-- The tutorial's message box: a parchment sheet with its text and a row of buttons (OK, Next, Skip)
-- that the box lays out under the text; it fades in and out.
local function fade(id, value)
    return { { target = id, property = "transparency", value = value, duration = 0.2 } }
end

local function faded(t)
    t.states = t.states or { { id = "onIdle", propertyChanges = fade(t.id, 1) },
                             { id = "onHide", propertyChanges = fade(t.id, 0) } }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end

local function button(id, text)
    return { id = id, class = "UIButton", text = text, fontPreset = "font_presets_lua:menuItem",
             childs = { { id = id .. "_face", class = "UISprite", imagename = "tutorial_sprites_lua",
                          tablename = "tutorial_button", size = { 176, 52 } } } }
end

TutorialMessageBox = faded({
    -- Not modal: the parts themselves say what else takes clicks while the box is up.
    id = "tutorial_message_box", class = "UIWidget", modal = 0, position = { 560, 410 },
    childs = {
        { id = "messageBoxBack", class = "UISprite", imagename = "tutorial_sprites_lua", tablename = "tutorial_box",
          size = { 560, 230 } },
        { id = "textLabel", class = "UILabel", position = { 44, 26 }, size = { 480, 124 },
          fontPreset = "font_presets_lua:tutorialText", color = { 58, 36, 18, 255 } },
        button("buttonOk", "#dialog_ok"),
        button("buttonNext", "#tutorial_next"),
        button("buttonSkip", "#tutorial_skip"),
    },
    events = {
        { element = "buttonOk", slot = "clicked", command = "btnOkClicked" },
        { element = "buttonNext", slot = "clicked", command = "btnNextClicked" },
        { element = "buttonSkip", slot = "clicked", command = "btnSkipClicked" },
    },
})
