-- The package lists of each directory named by the platform in "config.lua".
directories = {
    data = {
        { "/lists/default.lua" },
    },
    languages = {
        { "/lists/en.lua" },
    },
}
