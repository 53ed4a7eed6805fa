-- Lua category script of the tests: answers from the tables of "lua_fixture.lua" beside it
-- and records its calls in "calls.log" there.
local dir = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$")
lc = { members = {}, values = {}, issuers = {}, ids = '{"content": []}', ahText = '{}' }
local fixture = loadfile(dir .. "/lua_fixture.lua")
if fixture then fixture() end
local log = assert(io.open(dir .. "/calls.log", "a"))
local function record(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  log:write(table.concat(parts, "\t"), "\n")
  log:flush()
end

function initLuaCategory(conn) record("initLuaCategory", conn) end
function initCategoryTable(conn, sysType)
  record("initCategoryTable", conn, sysType)
  if sysType < 0 then error("bad system type") end
end
function updateLuaSysCodeGroup(group, conn) record("updateLuaSysCodeGroup", group, conn) end
function getLuaCategoryIds() return lc.ids end
function isStockInLuaCategory(market, code, name, id)
  record("isStockInLuaCategory", market, code, name, id)
  return lc.members[market .. code .. "@" .. id] == true
end
local function value(kind, market, code) return lc.values[kind .. market .. code] end
function getBondRemainYear(market, code) return value("remain", market, code) end
function getBondModifiedduration(market, code) return value("duration", market, code) end
function getPurchaseStartDate(market, code) return value("purchase", market, code) end
function getIssueId(market, code) return (lc.issuers[market .. code] or {"null", "null"})[1] end
function getIssueName(market, code) return (lc.issuers[market .. code] or {"null", "null"})[2] end
function getIssueId2Name(id) return lc.issuerNames and lc.issuerNames[id] or "null" end
function queryHGTVersusStock(conn) record("queryHGTVersusStock", conn); return lc.ahText end
