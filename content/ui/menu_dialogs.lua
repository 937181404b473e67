-- The main menu's dialogs, each a table of its own: the exit and restart questions, the difficulty
-- choice, the players' list with its delete question, the name entry (for a new player and for the
-- very first one), the message box and the more-games window. Each sits on a short panel in the middle
-- of the screen and is hidden until the menu shows it.
local function faded(t)
    t.states = t.states or {
        { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.25 } } },
    }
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

local function label(id, text, y, height)
    return { id = id, class = "UILabel", position = { 20, y }, size = { 520, height or 50 }, text = text,
             fontPreset = "font_presets_lua:menuItem", color = { 240, 220, 180, 255 } }
end

local function panel(height)
    return { id = "panel", class = "UISprite", imagename = "ui_sprites_lua", tablename = "panel", size = { 560, height } }
end

local function click(element, command) return { element = element, slot = "clicked", command = command } end

-- A question with OK and Cancel.
local function question(id, text)
    return faded({
        id = id, class = "UIWidget", position = { 560, 385 },
        childs = { panel(260), label("question", text, 50, 60),
                   button("btnOk", "#dialog_ok", 50, 160), button("btnCancel", "#dialog_cancel", 290, 160) },
        events = { click("btnOk", id:sub(1, 1):lower() .. id:sub(2) .. "_btnOkClicked"),
                   click("btnCancel", id:sub(1, 1):lower() .. id:sub(2) .. "_btnCancelClicked") },
    })
end

ConfirmExitDialog = question("ConfirmExitDialog", "#exit_question")
ConfirmRestartDialog = question("ConfirmRestartDialog", "#restart_question")
ConfirmDeleteDialog = question("ConfirmDeleteDialog", "#delete_question")

local function checkBox(id, text, y)
    return {
        { id = id, class = "UICheckBox", position = { 120, y }, thumb = id .. "_tick",
          childs = { { id = id .. "_box", class = "UISprite", imagename = "ui_sprites_lua", tablename = "check_box" },
                     { id = id .. "_tick", class = "UISprite", imagename = "ui_sprites_lua", tablename = "check_mark",
                       position = { 8, 8 } } } },
        { id = id .. "_label", class = "UILabel", position = { 190, y }, size = { 300, 50 }, text = text,
          font = "ui_font_fnt", halign = 0, valign = 1, xcoeff = 0.2, color = { 230, 220, 200, 255 } },
    }
end

local difficulty = { { id = "blackQuad", class = "UISprite", imagename = "ui_sprites_lua", tablename = "shade",
                       position = { -560, -300 }, size = { 1680, 1050 },
                       states = { { id = "onIdle", propertyChanges = {
                           { target = "blackQuad", property = "transparency", value = 0.6, duration = 0.25 } } } } },
                     panel(420), label("title", "#difficulty_title", 30) }
for _, w in ipairs(checkBox("easyCheckbox", "#difficulty_easy", 120)) do difficulty[#difficulty + 1] = w end
for _, w in ipairs(checkBox("hardCheckbox", "#difficulty_hard", 200)) do difficulty[#difficulty + 1] = w end
difficulty[#difficulty + 1] = button("btnOk", "#dialog_ok", 50, 320)
difficulty[#difficulty + 1] = button("btnCancel", "#dialog_cancel", 290, 320)
selectdif_window = faded({
    id = "selectdif_window", class = "UIWidget", position = { 560, 300 }, childs = difficulty,
    events = { click("btnOk", "MMDiffOK"), click("btnCancel", "MMDiffHide") },
})

UserDialog = faded({
    id = "UserDialog", class = "UIWidget", position = { 560, 185 },
    childs = {
        panel(680), label("title", "#profiles_title", 24),
        { id = "profiles_back", class = "UISprite", imagename = "ui_sprites_lua", tablename = "list_back",
          position = { 60, 100 } },
        { id = "profileList", class = "UIListView", position = { 70, 105 }, size = { 360, 190 }, lineHeight = 38,
          fontPreset = "font_presets_lua:menuItem", selectionImagename = "ui_sprites_lua", selectionTablename = "selection" },
        button("btnCreate", "#profiles_create", 50, 340), button("btnDelete", "#profiles_delete", 290, 340),
        button("btnOk", "#dialog_ok", 50, 580), button("btnExit", "#dialog_cancel", 290, 580),
    },
    events = { click("btnCreate", "userDialog_btnCreateClicked"), click("btnDelete", "userDialog_btnDeleteClicked"),
               click("btnOk", "userDialog_btnOkClicked"), click("btnExit", "userDialog_btnExitClicked") },
})

local function nameWindow(id, okAction)
    return faded({
        id = id, class = "UIWidget", position = { 560, 385 },
        childs = {
            panel(300), label("title", "#enter_name", 30),
            { id = "name_back", class = "UISprite", imagename = "ui_sprites_lua", tablename = "edit_back",
              position = { 90, 100 } },
            { id = "textedit", class = "UITextEdit", position = { 90, 100 }, size = { 380, 48 }, maxLength = 16,
              fontPreset = "font_presets_lua:menuItem", filterSpecialCharacters = 1 },
            button("btnOk", "#dialog_ok", 50, 200), button("btnClose", "#dialog_cancel", 290, 200),
        },
        events = { click("btnOk", okAction), click("btnClose", "closeClick") },
    })
end

EnterProfileName = nameWindow("EnterProfileName", "enterProfileName_btnOkClicked")
FirstEnterProfileName = nameWindow("FirstEnterProfileName", "firstEnterProfileName_btnOkClicked")

InfoMessageBox = faded({
    id = "InfoMessageBox", class = "UIWidget", position = { 560, 385 }, initialState = "onHide",
    childs = { panel(260), label("textLabel", "", 50, 60), button("btnOk", "#dialog_ok", 170, 160) },
    events = { click("btnOk", "infoMessageBox_btnOkClicked") },
})

more_games_window = faded({
    id = "more_games_window", class = "UIWidget", position = { 560, 385 },
    childs = { panel(260), label("title", "#menu_more_games", 50), button("btnClose", "#dialog_cancel", 170, 160) },
    events = { { element = "btnClose", slot = "clicked", command = "hide: more_games_window" } },
})
