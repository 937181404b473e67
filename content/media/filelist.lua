-- The package lists of each directory named by the platform in "config.lua".
directories = {
    data = {
        { "/lists/default.lua" },
        { "/lists/text.lua" },
        { "/ui/ui_files.lua" },
    },
    languages = {
        { "/lists/en.lua" },
        { "/lists/en_text.lua" },
    },
}
