#!/usr/bin/env bash
# No market-code literal in the core outside Dealcore/base/data/rules/MarketPredicates.h:
# code compares, assigns, returns or passes a market by its name there (MARKET_SH,
# EXCHANGE_SHFE, ...) or asks a predicate (isShMarket(m)). The market codes are the texts
# that header names, and the other spellings listed below. A literal may stand only as table
# data: an element of a brace-enclosed list or a subscript key. Comments, longer texts that
# hold a code ("SH____600000") and tests do not count. Prints each fault as path:line and exits
# non-zero when there is one.
# Usage: market-literals.sh [root]   (default: this repository)
exec "$(dirname "$0")/python-check" "$@" <<'PY'
import os, re, sys
import cpp_source as cs

root = cs.root()
home = "Dealcore/base/data/rules/MarketPredicates.h"
codes = {"SH", "SZ", "SHO", "SZO", "NEEQ", "HGT", "OF", "SHGE", "WP", "SF", "DF", "ZF", "IF",
         "SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX", "SSE", "SZSE", "SC", "ZC", "DC"}
if os.path.exists(os.path.join(root, home)):
    codes |= set(re.findall(r'constexpr\s+char\s+\w+\[\]\s*=\s*"(\w+)"', cs.read(root, home)))
hits = []
for path in cs.sources(root, ["Dealcore"], skip=[home]):
    raw = cs.read(root, path)
    lines = cs.Lines(raw)
    for lit in cs.string_literals(cs.scrub(raw)):
        if lit["value"] not in codes:
            continue
        table = lit["bracket"] in ("{", "[") and lit["prev"] in ("{", ",", "[") and lit["next"] in ("}", ",", "]")
        if not table:
            number = lines.number(lit["start"])
            hits.append((path, number, lines.line(number)))
sys.exit(cs.report("market-literals",
                   "a market code written out (use its name or a predicate of %s)" % home, hits))
PY
