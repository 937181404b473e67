name = "localization_en"
filelist = { {name = "b", filename = "b.png"}, {name = "input", filename = "/input"} }
