#!/usr/bin/env bash
# The data layer of the core (Dealcore/base/data/, headers and sources) reaches the calculator
# through its two public headers only: Dealcore/base/calculator/Calculator.h and
# Dealcore/base/calculator/positions/PositionCalculator.h. Every other calculator header
# (CalculatorInternal.h, VolumeRules.h, OperationTypes.h, compacts/...) is the calculator's
# own. Prints each fault as path:line and exits non-zero when there is one.
# Usage: data-calculator-includes.sh [root]   (default: this repository)
exec "$(dirname "$0")/python-check" "$@" <<'PY'
import re, sys
import cpp_source as cs

root = cs.root()
allowed = {"Dealcore/base/calculator/Calculator.h", "Dealcore/base/calculator/positions/PositionCalculator.h"}
hits = []
for path in cs.sources(root, ["Dealcore/base/data"]):
    raw = cs.read(root, path)
    lines = cs.Lines(raw)
    code = cs.scrub(raw)
    for m in re.finditer(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^">]*)[">]', code, re.M):
        target = m.group(1)
        if re.search(r"(^|/)calculator/", target) and target not in allowed:
            number = lines.number(m.start())
            hits.append((path, number, lines.line(number)))
sys.exit(cs.report("data-calculator-includes",
                   "the data layer includes a calculator header other than %s" % " and ".join(sorted(allowed)),
                   hits))
PY
