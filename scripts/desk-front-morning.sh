#!/usr/bin/env bash
# Writes the desk's quote file as the simulated front's replay file, one depth record a line:
#   bash scripts/desk-front-morning.sh QUOTES.csv OUT.txt [UNTIL HH:MM:SS]
# Each instrument's first last price stands for yesterday's settlement and close, and its limits
# are 10% either side of it. UNTIL cuts the morning after that time (a shortened morning).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bash scripts/desk-front-morning.sh QUOTES.csv OUT.txt [UNTIL]" >&2; exit 64; }
until=${3:-99:99:99}
awk -F, -v until="$until" '
  BEGIN { print "# The sample desk'"'"'s morning as the simulated front replays it (scripts/desk-front-morning.sh)." }
  /^[[:space:]]*(#|$)/ { next }
  $1 > until { exit }
  {
    key = $2 " " $3
    if (!(key in settle)) settle[key] = $4
    s = settle[key]
    printf "InstrumentID=%s,ExchangeID=%s,UpdateTime=%s,LastPrice=%s,BidPrice1=%s,BidVolume1=%s,AskPrice1=%s,AskVolume1=%s,PreSettlementPrice=%s,PreClosePrice=%s,UpperLimitPrice=%.2f,LowerLimitPrice=%.2f\n",
      $3, $2, $1, $4, $5, $6, $7, $8, s, s, s * 1.1, s * 0.9
  }' "$1" >"$2.new"
mv "$2.new" "$2"
