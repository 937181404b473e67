-- The main menu's dialogs, each a table of its own: the exit and restart questions, the players' list with its delete question, the name entry (for a new player and for the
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

UserDialog = faded({
    id = "UserDialog", class = "UIWidget", position = { 560, 185 },
    childs = {
        panel(680), label("title", "#profiles_title", 24),
        { id = "profiles_back", class = "UISprite", imagename = "ui_sprites_lua", tablename = "list_back",
          position = { 60, 100 } },
        { id = "userList", class = "UIListView", position = { 70, 105 }, size = { 360, 190 }, lineHeight = 38,
          fontPreset = "font_presets_lua:menuItem", selectionImagename = "ui_sprites_lua", selectionTablename = "selection" },
        button("btnCreate", "#profiles_create", 50, 340), button("btnDelete", "#profiles_delete", 290, 340),
        button("btnOk", "#dialog_ok", 50, 580), button("btnExit", "#dialog_cancel", 290, 580),
    },
    events = { click("btnCreate", "userDialog_btnCreateClicked"), click("btnDelete", "userDialog_btnDeleteClicked"),
               click("btnOk", "userDialog_btnOkClicked"), click("btnExit", "userDialog_btnExitClicked") },
})

-- The first start's window has no Cancel: a player needs a name before the menu is theirs (its
-- "closeClick" would close the other name window, which registered that name first).
local function nameWindow(id, okAction, cancel)
    local childs = {
        panel(300), label("title", "#enter_name", 30),
        { id = "name_back", class = "UISprite", imagename = "ui_sprites_lua", tablename = "edit_back",
          position = { 90, 100 } },
        { id = "textedit", class = "UITextEdit", position = { 90, 100 }, size = { 380, 48 }, maxLength = 16,
          fontPreset = "font_presets_lua:menuItem", filterSpecialCharacters = 1 },
    }
    local events = { click("btnOk", okAction) }
    if cancel then
        childs[#childs + 1] = button("btnOk", "#dialog_ok", 50, 200)
        childs[#childs + 1] = button("btnClose", "#dialog_cancel", 290, 200)
        events[#events + 1] = click("btnClose", "closeClick")
    else
        childs[#childs + 1] = button("btnOk", "#dialog_ok", 170, 200)
    end
    return faded({ id = id, class = "UIWidget", position = { 560, 385 }, childs = childs, events = events })
end

EnterProfileName = nameWindow("EnterProfileName", "enterProfileName_btnOkClicked", true)
FirstEnterProfileName = nameWindow("FirstEnterProfileName", "firstEnterProfileName_btnOkClicked", false)

InfoMessageBox = faded({
    id = "InfoMessageBox", class = "UIWidget", position = { 560, 385 }, initialState = "onHide",
    childs = { panel(260), label("textLabel", "", 50, 60), button("btnOk", "#dialog_ok", 170, 160) },
    events = { click("btnOk", "infoMessageBox_btnOkClicked") },
})

-- The picture and its areas come from "cmg.xml" beside the program; the button over the picture
-- opens the link of the area under the pointer.
more_games_window = faded({
    id = "more_games_window", class = "UIWidget", position = { 500, 225 },
    childs = {
        { id = "shade", class = "UISprite", imagename = "ui_sprites_lua", tablename = "shade",
          position = { -500, -225 }, size = { 1680, 1050 },
          states = { { id = "onIdle", propertyChanges = {
              { target = "shade", property = "transparency", value = 0.6, duration = 0.25 } } } } },
        { id = "panel", class = "UISprite", imagename = "ui_sprites_lua", tablename = "panel", size = { 680, 600 } },
        { id = "PromoImage", class = "UISprite", position = { 20, 20 } },
        { id = "PromoButton", class = "UIButton", position = { 20, 20 }, size = { 640, 400 } },
        { id = "hint", class = "UILabel", position = { 20, 436 }, size = { 640, 50 }, text = "#more_games_hint",
          fontPreset = "font_presets_lua:menuItem", color = { 230, 220, 200, 255 } },
        button("btnClose", "#dialog_close", 230, 510),
    },
    events = { click("PromoButton", "onButtonClick"), click("btnClose", "onCloseClick") },
})
