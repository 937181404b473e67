directories = { pc = { {"lists/pc.lua"} } }
