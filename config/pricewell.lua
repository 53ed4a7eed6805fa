-- Configuration of the quote server. getPricewellConfig returns the server's INI text; the
-- daemon starts it as "Pricewell pricewell.lua getPricewellDaemonConfig <parameter>", where
-- the daemon's port takes the place of {{Daemonport}}. The upstream (the stand-in in the
-- demo) listens on 127.0.0.1:17600. Platform 20003 is the second futures source; it connects
-- once a "reloadConfig" from the machine names its fronts, e.g. the simulated front
-- "MdFront --port 17610 --replay mdfront-replay.txt" with
-- {"platform_id": 20003, "infos": [{"name": "front", "addrs": ["127.0.0.1:17610"]}]}.
--
-- Platform 20010 is served by the option source: its quotes come from an option quote gateway
-- (the stand-in PricewellOptionGateway --contracts pricewell-options.csv in a demo), whose
-- address reaches the source through "reloadConfig" {"platform_id": 20010, "infos":
-- [{"name", "investorId" (the gateway's client tag), "addrs": ["host:port"]}]}; the source
-- polls it every pollMilliseconds.
local upstream = "127.0.0.1:17600"
local optionPlatform = "20010"

local function base()
  return [[
[log]
roll_date=0

[app]
io_threads=4
max_connections=2000
islast=1
daemon=0
uselocaldata=0
reloadipprefix=
company=demo

[watchdog]
no_data_seconds=30
slow_seconds=0

[server]
tag=pricewell_server

[pricewell_server]
address=127.0.0.1
port=17601

[login]
user=desk
password=desk-password

[proxy]
address=]] .. upstream .. [[

[platforms]
platforms=10000,20003,]] .. optionPlatform .. [[


[vssFuncs]
20003=v8tfuvss
]] .. optionPlatform .. [[=optionvss

[loadconfig]
usedefaultaddr=1
platformId=10000
user=desk
password=desk-password
remoteAdress=]] .. upstream .. "\n"
end

function getPricewellConfig()
  return base()
end

function getPricewellDaemonConfig(param)
  return base() .. "\n[daemon]\nport={{Daemonport}}\n"
end

-- Settings of the data-source module of a platform; its logins take the [v8tfuvss] credentials.
function getSfitMdquoterConfig(platform)
  if platform == optionPlatform then
    return "[mdquoter]\nplatform_id=" .. optionPlatform .. "\n\n[optionvss]\npollMilliseconds=3000\n"
  end
  if platform ~= "20003" then
    return ""
  end
  return [[
[mdquoter]
platform_id=20003

[fuvss]
data_source=vde
l1_data_cache_dir=ksflow

[validTimeInterval]
startTime=0|85000|205000
endTime=24000|160000|235959
sleepTime=60

[v8tfuvss]
user=desk
password=desk-password
brokerid=9999
connect_timeout_ms=30000
]]
end
