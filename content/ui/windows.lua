-- The index of the demo's UI tables, read by the content check. Every UI script of the file lists is
-- named here with its top-level tables; "view = 1" marks a window a view loads as its "uiFile": such a
-- window must be non-modal and hidden at start, since the view shows it.
windows = {
    { file = "main_menu_ui", table = "main_menu", view = 1 },
    { file = "options_ui", table = "options", view = 0 },
}
