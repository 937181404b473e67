directories = { pc = { {"a"}, {"b"} }, data = { {"input"} } }
name = "p"
filelist = { {name = "x", filename = "/x"}, {name = "a", filename = "/a"} }
