-- Test harness standing in for the risk-control category script. It answers the engine's
-- queries from the tables of "rc_fixture.lua" beside it (a query without an answer raises a
-- script error, as a failed database query would) and records every call in "calls.log",
-- one line per call: the function name and its arguments, separated by tabs.
local dir = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$")

rc = {
  ftCategories = {},   -- first id of an exchange's block -> answer text
  customIds = nil,     -- answer text of queryCustomCategoryIds
  names = {},          -- id text -> name
  types = {},          -- id text -> type text
  conditionalIds = nil, conditional = {},
  groupingIds = nil, grouping = {},
  logicIds = nil,
  probes = {},         -- {market, code, name, id} asked back through isStockInCppCategory
}
local fixture = loadfile(dir .. "/rc_fixture.lua")
if fixture then fixture() end

local log = assert(io.open(dir .. "/calls.log", "a"))
local function record(name, ...)
  local parts = { name }
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  log:write(table.concat(parts, "\t"), "\n")
  log:flush()
end
-- A table answers its texts in turn (the last one repeats); "FAIL" raises.
local function answer(name, value)
  if type(value) == "table" then
    local first = value[1]
    if #value > 1 then table.remove(value, 1) end
    value = first
  end
  if value == nil or value == "FAIL" then error("no answer for " .. name) end
  return value
end

function queryFtCategories(conn, first, last)
  record("queryFtCategories", conn, first, last)
  return rc.ftCategories[first] or '{"content": []}'
end
function queryCustomCategoryIds(conn) record("queryCustomCategoryIds", conn); return answer("ids", rc.customIds) end
function queryCategoryName(id, conn) record("queryCategoryName", id, conn); return answer("name", rc.names[id]) end
function queryCategoryType(id, conn) record("queryCategoryType", id, conn); return answer("type", rc.types[id]) end
function queryConditionalCategoryIds(conn) record("queryConditionalCategoryIds", conn); return answer("ids", rc.conditionalIds) end
function queryConditionalCategory(id, conn) record("queryConditionalCategory", id, conn); return answer("conf", rc.conditional[id]) end
function queryGroupingCategoryIds(conn) record("queryGroupingCategoryIds", conn); return answer("ids", rc.groupingIds) end
function queryGroupingCategory(id, conn) record("queryGroupingCategory", id, conn); return answer("conf", rc.grouping[id]) end
function queryLogicGroupingCategoryIds(conn) record("queryLogicGroupingCategoryIds", conn); return answer("ids", rc.logicIds) end

function updateSysCodeGroup(group, conn) record("updateSysCodeGroup", group, conn) end
function updateConditionalCategoryTable(id, members, conn) record("updateConditionalCategoryTable", id, members, conn) end
function updateConditionalCategoryTableFromLuaCategory(conn, base, id)
  record("updateConditionalCategoryTableFromLuaCategory", conn, base, id)
end
function updateConditionalCategoryIndexTable(conn) record("updateConditionalCategoryIndexTable", conn) end
function updateGroupingCategoryTable(id, members, conn) record("updateGroupingCategoryTable", id, members, conn) end

-- The index rebuild walks the engine's id list and asks the probes back, recording what the
-- engine answers.
function updateCategoryIndexTable(conn)
  record("updateCategoryIndexTable", conn)
  local n = getCategoryIdNum()
  record("getCategoryIdNum", n)
  record("getCategoryIdAt", -1, getCategoryIdAt(-1))
  record("getCategoryIdAt", n, getCategoryIdAt(n))
  if n > 0 then record("getCategoryIdAt", n - 1, getCategoryIdAt(n - 1)) end
  local all = getCategory(1)
  record("getCategory", 1, all and all.m_strName or "nil", all and all.m_eTradeType or "nil")
  record("getCategory", 99999, getCategory(99999) == nil and "nil" or "record")
  for _, p in ipairs(rc.probes) do
    record("isStockInCppCategory", p[1], p[2], p[4], isStockInCppCategory(p[1], p[2], p[3], p[4]))
  end
end
