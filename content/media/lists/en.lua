-- Files of the English package.
name = "en"
filelist = {
    { name = "language_xml", filename = "/en/language.xml" },
}
