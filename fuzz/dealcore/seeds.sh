#!/usr/bin/env bash
# Writes the seed corpus of the configuration collector: each section alone, with good and
# bad values, and one text holding them all.
set -euo pipefail
dir="$1"
mkdir -p "$dir"
printf '[setting]\nkcxp=12,,13\nist0forreturnstock=12:0;1\nneedaddpledgenum=12:3;13:4;0\nisneedcheckassureenbuybalance=12:1\n' > "$dir/setting.ini"
printf '[StkExchangeOrderLimit]\nSH-600000,sz-000001=500000,股\nsh-stock=1000,股\nNEEQ=0,股\n' > "$dir/order-limit.ini"
printf '[StkExchangeRateLimit]\nSH-STOCK=0.0003,5,1,1000,0,0.001,0\nSZ-STOCK=nan,5,1,1000,0,0.001,0\nSZ-FUND=0.0005,0,0,-1,0,0,0\n' > "$dir/rates.ini"
printf '[HGTExchangeRateLimit]\nHGT-STOCK=1,2,3,4,5,6,7,8,9,10,11,12,13,14\nHGT-DEF=1,2,3,4,5,6,7,8,9,10,11,12,13,inf\n' > "$dir/hgt-rates.ini"
printf '[FUTURE_SUBSCRIBE_PRODUCTS]\nab=5\ncd=-1\n[StandardBondUseLimit]\n888880=0.9\n131990=0\n' > "$dir/fees.ini"
printf '[specialCombCompacts]\np1=IF1,IH1;IC1,IM1\n[STRUCTEFUNDSET]\nstructefundplatformsMcmh=12:3;2\nstructefundCalcusevol=7:1,2;8:3\n' > "$dir/pairs.ini"
cat "$dir"/*.ini > "$dir/all.ini"
