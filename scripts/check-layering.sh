#!/usr/bin/env bash
# Checks the include layering of the tree; prints each forbidden include and exits non-zero
# when there is one.
#   toolbox                      includes nothing above it
#   recstore, keepsake, wirelay  include only the toolbox (and themselves)
#   feedline                     includes the toolbox and wirelay (the upstream quote client)
#   luakit                       includes only the toolbox and recstore (and itself)
#   platform/                    includes no Dealcore and no application (the sample host,
#                                standing in for the trading client, may include Dealcore)
#   Dealcore headers             show no keepsake, wirelay or feedline (linked privately)
#   Dealcore/base/data/rules     the rules, the ground of the data layer, include nothing of
#                                the core's folders (store, helpers, center, plugin, ...)
#   Dealcore/base/data/store     the store, at the bottom of the data layer above rules/,
#                                includes none of cost, filters, helpers, center, subaccount
# Checks the tree it sits in, or the tree given as $1 (the self-test plants breaks in a copy).
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"

apps="Dealcore|Wardkeep|Briefboard|Evenhand|Pricewell"
failed=0

# forbid DIR REGEX WHY: every quoted include in DIR matching REGEX is a fault.
forbid() {
    local dir="$1" pattern="$2" why="$3"
    [ -d "$dir" ] || return 0
    local hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)/" "$dir" \
           --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' || true)
    if [ -n "$hits" ]; then
        echo "layering: $why"
        echo "$hits" | sed 's/^/  /'
        failed=1
    fi
}

forbid platform/toolbox "recstore|keepsake|wirelay|feedline|daemonclient|host|luakit|$apps" "the toolbox includes nothing above it"
for layer in recstore keepsake wirelay; do
    others=$(echo "recstore keepsake wirelay feedline daemonclient host luakit" | tr ' ' '\n' | grep -vx "$layer" | paste -sd'|')
    forbid "platform/$layer" "$others|$apps" "$layer includes only the toolbox"
done
forbid platform/feedline "recstore|keepsake|daemonclient|host|luakit|$apps" "feedline includes only the toolbox and wirelay"
forbid platform/luakit "keepsake|wirelay|feedline|daemonclient|host|$apps" "luakit includes only the toolbox and recstore"
# The sample host stands in for the trading client, which loads the core: it alone may include it.
for layer in platform/*/; do
    [ "$layer" = platform/host/ ] && continue
    forbid "${layer%/}" "$apps" "nothing in platform/ but the sample host includes the core or an application"
done
forbid platform/host "Wardkeep|Briefboard|Evenhand|Pricewell" "the sample host includes no application"
for h in $(find Dealcore -name '*.h' 2>/dev/null); do
    if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"(keepsake|wirelay|feedline)/' "$h" >/dev/null; then
        echo "layering: Dealcore links keepsake, wirelay and feedline privately; its headers must not include them"
        grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"(keepsake|wirelay|feedline)/' "$h" | sed "s|^|  $h:|"
        failed=1
    fi
done

# The data layer's folders in order: rules, store, then cost, filters, helpers, center,
# subaccount. The store tells the host through StoreHost, which the data centre implements.
data=Dealcore/base/data
forbid "$data/store" "$data/(cost|filters|helpers|center|subaccount)" \
    "the store includes only rules/ and itself in the data layer"
# The rules are the ground: market and record rules that read no store, centre or category.
forbid "$data/rules" "$data/(store|cost|filters|helpers|center|subaccount)|Dealcore/base/(calculator|plugin|task|scriptbridge)" \
    "the rules include nothing of the core above them"

if [ "$failed" -ne 0 ]; then
    echo "layering: FAILED"
    exit 1
fi
echo "layering: ok"
