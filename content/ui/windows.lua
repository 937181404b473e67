-- The index of the demo's UI tables, read by the content check. Every UI script of the file lists is
-- named here with its top-level tables; "view = 1" marks a window a view loads as its "uiFile": such a
-- window must be non-modal and hidden at start, since the view shows it.
windows = {
    { file = "main_menu_ui", table = "main_menu", view = 1 },
    { file = "options_ui", table = "options", view = 0 },
    { file = "mainmenu_ui", table = "mainmenu_wnd", view = 0 },
    { file = "confirm_exit_ui", table = "ConfirmExitDialog", view = 0 },
    { file = "confirm_restart_ui", table = "ConfirmRestartDialog", view = 0 },
    { file = "confirm_delete_ui", table = "ConfirmDeleteDialog", view = 0 },
    { file = "options_window_ui", table = "main_options", view = 0 },
    { file = "ingame_options_ui", table = "options_window", view = 0 },
    { file = "selectdiff_ui", table = "selectdif_window", view = 0 },
    { file = "options_diff_ui", table = "selectdif_window", view = 0 },
    { file = "ingame_diff_ui", table = "selectdif_window", view = 0 },
    { file = "user_dialog_ui", table = "UserDialog", view = 0 },
    { file = "enter_name_ui", table = "EnterProfileName", view = 0 },
    { file = "enter_name_ui", table = "FirstEnterProfileName", view = 0 },
    { file = "info_message_ui", table = "InfoMessageBox", view = 0 },
    { file = "more_games_window_ui", table = "more_games_window", view = 0 },
    { file = "in_game_menu_ui", table = "in_game_menu", view = 0 },
    { file = "ingame_ui", table = "InGame", view = 0 },
}
