#!/usr/bin/env bash
# No local copy of a number the core names once:
#   the tolerance of amounts and prices (1e-5): PRICE_TOLERANCE and the comparisons of
#     Dealcore/base/data/rules/DoubleCompare.h;
#   seconds per day (86400, and 86400000 ms): utils::kSecondsPerDay (toolbox/DateTime.h);
#   a debug-file category: its name in Dealcore/DebugCategories.h, never a number given to
#     YV_DBGLOG / YV_DBGLOGF / dbgLogOn nor a constant of its own.
# The first two are read in the core's code (tests write such figures as worked values); the
# debug categories in the core, its tests and benchmarks. Comments and texts do not count.
# Prints each fault as path:line and exits non-zero when there is one.
# Usage: code-copies.sh [root]   (default: this repository)
exec "$(dirname "$0")/python-check" "$@" <<'PY'
import re, sys
import cpp_source as cs

root = cs.root()
NUMBER = re.compile(r"(?<![\w.])(\d+\.?\d*(?:[eE][-+]?\d+)?|\.\d+(?:[eE][-+]?\d+)?)[fFlLuU]*(?![\w.])")
hits = []


def scan(paths, rules):
    for path in paths:
        raw = cs.read(root, path)
        code = cs.scrub(raw, blank_literals=True)
        lines = cs.Lines(raw)
        for test in rules:
            for offset in test(code):
                number = lines.number(offset)
                hits.append((path, number, lines.line(number)))


def tolerance(code):
    for m in NUMBER.finditer(code):
        try:
            if float(m.group(1)) == 1e-5:
                yield m.start()
        except ValueError:
            pass


def seconds_per_day(code):
    for m in NUMBER.finditer(code):
        if m.group(1) in ("86400", "86400000"):
            yield m.start()


def debug_category(code):
    for m in re.finditer(r"\b(?:YV_DBGLOGF?|dbgLogOn)\s*\(\s*\d", code):
        yield m.start()
    for m in re.finditer(r"(?:^|[;{}])\s*(?:static\s+)?(?:const|constexpr)\s+\w+\s+"
                         r"\w*(?:DBG|DEBUG_CATEGORY|DebugCategory)\w*\s*=", code, re.M):
        yield m.end()


core = cs.sources(root, ["Dealcore"], skip=["Dealcore/DebugCategories.h", "Dealcore/base/data/rules/DoubleCompare.h"])
scan(core, [tolerance, seconds_per_day, debug_category])
scan(cs.sources(root, ["tests", "bench"], skip=["tests/toolbox/", "bench/toolbox/"]), [debug_category])
sys.exit(cs.report("code-copies", "a tolerance, seconds-per-day or debug-category number copied (use its name)", hits))
PY
