-- The quote server of the demo's trading morning: "Pricewell pricewell-desk.lua
-- getPricewellConfig 0". It listens on 127.0.0.1:17601; platform 20001 is served by the
-- futures source on the simulated front at 127.0.0.1:17610 (MdFront replaying
-- mdfront-morning.txt), with the whole-market mirrors on. The instrument lists come from the
-- upstream stand-in on 127.0.0.1:17600 (PricewellUpstream --quotes desk-lists.csv).
local upstream = "127.0.0.1:17600"

function getPricewellConfig()
  return [[
[log]
roll_date=0

[app]
io_threads=2
max_connections=200
islast=1
daemon=0
uselocaldata=0
reloadipprefix=
company=demo
futurewholequoter=1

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

reconnectSecond=1

[client_proxy]
reconnectSecond=1

[datacenter]
markets=SH,SZ,SF

[platforms]
platforms=10000,20001

[vssFuncs]
20001=fuvss

[loadconfig]
usedefaultaddr=1
platformId=10000
user=desk
password=desk-password
remoteAdress=]] .. upstream .. "\n"
end

function getSfitMdquoterConfig(platform)
  if platform ~= "20001" then
    return ""
  end
  return [[
[mdquoter]
platform_id=20001
fronts=127.0.0.1:17610
front_broker=9999
front_user=desk
front_password=desk-password

[fuvss]
data_source=vde
userdata_dir=../userdata
l1_data_cache_dir=pricewell-flow

[validTimeInterval]
startTime=0
endTime=235959
sleepTime=3600
]]
end
