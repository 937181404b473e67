-- The English strings and font settings.
name = "en"
filelist = {
    { name = "strings_xml", filename = "/en/strings.xml" },
    { name = "strings0_xml", filename = "/en/strings0.xml" },
    { name = "font_settings_xml", filename = "/en/font_settings.xml" },
}
