#!/usr/bin/env bash
# Shows that each rule check of this folder catches its fault: for every row below it copies
# the core into a scratch folder, plants one text there, and runs the check on the copy. A
# break must fail the check with the planted line named; an allowed form must pass. Last, every
# check must pass on the real tree. Exits non-zero when any row does not hold.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0
rows=0

# One copy of the core: its tracked and untracked (not ignored) files as they stand in the
# working tree. Each row plants into it and puts the file back afterwards.
copy="$scratch/tree"
mkdir -p "$copy"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -co --exclude-standard -z -- Dealcore | xargs -0 cp --parents -t "$copy")
else
    cp -r "$root/Dealcore" "$copy/"
fi

# row CHECK EXPECT FILE TEXT: plant TEXT at the end of FILE (relative to the copy) and run
# CHECK; EXPECT is "fails" (the planted line must be named) or "passes".
row() {
    local check="$1" expect="$2" file="$3" text="$4"
    rows=$((rows + 1))
    cp "$copy/$file" "$scratch/kept"
    local before
    before=$(wc -l <"$copy/$file")
    printf '%s\n' "$text" >>"$copy/$file"
    local line=$((before + 1)) out status
    out=$(bash "$here/$check" "$copy" 2>&1)
    status=$?
    if [ "$expect" = fails ]; then
        if [ "$status" -eq 0 ] || ! grep -q "$file:$line:" <<<"$out"; then
            echo "selftest: $check did not catch, in $file: $text"
            sed 's/^/  /' <<<"$out"
            failed=$((failed + 1))
        fi
    elif [ "$status" -ne 0 ]; then
        echo "selftest: $check refused an allowed form, in $file: $text"
        sed 's/^/  /' <<<"$out"
        failed=$((failed + 1))
    fi
    cp "$scratch/kept" "$copy/$file"
}

calc=Dealcore/base/calculator/CalculatorFunds.cpp
helper=Dealcore/base/data/helpers/DataHelper.cpp
header=Dealcore/base/data/helpers/DataHelper.h

row hand-gated-logs.sh fails "$calc" \
    'namespace zavodurez { void planted(int n) { if (utils::dbgLogOn(81)) YV_DBGLOG(81, boost::format("%1%") % n); } }'
row hand-gated-logs.sh fails "$calc" \
    'namespace zavodurez { void planted(int n) { if (utils::logOn(utils::LOGGER_STD, 20000)) { int m = n; YV_LOG_INFO(boost::format("%1%") % m); } } }'
row hand-gated-logs.sh fails "$calc" \
    'namespace zavodurez { void planted(int n) { if (!utils::logOn(utils::LOGGER_STD, 20000)) return; int m = n; YV_LOG_INFO(boost::format("%1%") % m); } }'
row hand-gated-logs.sh passes "$calc" \
    'namespace zavodurez { void planted(const char* s) { if (!utils::logOn(utils::LOGGER_STD, 20000)) return; utils::writeLog(utils::LOGGER_STD, 20000, s); } }'
row hand-gated-logs.sh passes "$calc" \
    '#define PLANTED_LOG(...) do { if (::utils::dbgLogOn(81)) ::utils::yvDbgLogNew(::utils::LOGGER_DBG, 81, __VA_ARGS__); } while (0)'

row bare-dbl-max.sh fails "$helper" 'namespace zavodurez { double plantedUnset() { return DBL_MAX; } }'
row bare-dbl-max.sh passes "$helper" '// an unset figure (DBL_MAX) prints as "1.79769e+308"'

row market-literals.sh fails "$helper" 'namespace zavodurez { bool plantedIsSh(const std::string& market) { return market == "SH"; } }'
row market-literals.sh fails "$helper" 'namespace zavodurez { const std::string PLANTED_MARKET = "SHFE"; }'
row market-literals.sh fails "$helper" 'namespace zavodurez { bool plantedIsSz(const std::string& m) { return textIs(m, "SZ"); } }'
row market-literals.sh passes "$helper" 'namespace zavodurez { const char* const PLANTED_TABLE[][2] = {{"SH", "上海"}, {"SZ", "深圳"}}; }'
row market-literals.sh passes "$helper" 'namespace zavodurez { const char* const PLANTED_KEY = "SH____600000"; }'

row data-calculator-includes.sh fails "$header" '#include "Dealcore/base/calculator/VolumeRules.h"'
row data-calculator-includes.sh fails "$helper" '#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"'
row data-calculator-includes.sh passes "$header" '#include "Dealcore/base/calculator/positions/PositionCalculator.h"'

row code-copies.sh fails "$helper" 'namespace zavodurez { bool plantedNear(double a) { return a < 0.00001; } }'
row code-copies.sh fails "$helper" 'namespace zavodurez { const int PLANTED_DAY = 86400; }'
row code-copies.sh fails "$helper" 'namespace zavodurez { void planted(int n) { YV_DBGLOGF(103, "%d", n); } }'
row code-copies.sh fails "$helper" 'namespace zavodurez { const int DBG_PLANTED = 77; }'
row code-copies.sh passes "$helper" 'namespace zavodurez { bool plantedNear(double a) { return a < PRICE_TOLERANCE; } }  // not 1e-5'

for check in "$here"/*.sh; do
    case "$(basename "$check")" in run.sh | selftest.sh | *-selftest.sh) continue ;; esac
    if ! out=$(bash "$check" "$root" 2>&1); then
        echo "selftest: $(basename "$check") fails on the tree"
        sed 's/^/  /' <<<"$out"
        failed=$((failed + 1))
    fi
done

if [ "$failed" -ne 0 ]; then
    echo "selftest: FAILED ($failed of the rows and tree runs)"
    exit 1
fi
echo "selftest: ok ($rows planted rows, the tree passes every check)"
