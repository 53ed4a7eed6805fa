-- Configuration of the quote server. getPricewellConfig returns the server's INI text; the
-- daemon starts it as "Pricewell pricewell.lua getPricewellDaemonConfig <parameter>", where
-- the daemon's port takes the place of {{Daemonport}}. The upstream (the stand-in in the
-- demo) listens on 127.0.0.1:17600.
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
platforms=10000,]] .. optionPlatform .. [[


[vssFuncs]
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

function getSfitMdquoterConfig(platform)
  if platform == optionPlatform then
    return "[mdquoter]\nplatform_id=" .. optionPlatform .. "\n\n[optionvss]\npollMilliseconds=3000\n"
  end
  return ""
end
