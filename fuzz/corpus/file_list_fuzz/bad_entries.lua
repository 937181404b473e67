directories = { pc = { "notatable", {42} }, data = 7 }
name = 5
filelist = { 1, {name = "b"} }
