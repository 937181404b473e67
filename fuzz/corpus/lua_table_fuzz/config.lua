-- The demo's configuration: one desktop platform with a virtual screen of 1680 x 1050.
config = {
    platforms = {
        {
            name = "pc",
            directories = { "data", "languages" },
            resolution = { 1680, 1050 },
            fullscreenFitType = 0,
            fullscreenMinimalAspect = 1.33,
        },
    },
    currentPlatform = "pc",
    currentLanguage = "en",
}
