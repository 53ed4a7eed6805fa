-- Trading-service category script of the tests: the configured futures products.
local dir = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$")
ftProductText = '{"2150": "IF", "2101": "cu"}'
local fixture = loadfile(dir .. "/ts_fixture.lua")
if fixture then fixture() end
function getFtProduct() return ftProductText end
