-- Files of the "default" package.
name = "default"
filelist = {
    { name = "demo_settings_xml", filename = "/settings/demo_settings.xml" },
}
