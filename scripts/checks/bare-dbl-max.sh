#!/usr/bin/env bash
# No bare DBL_MAX: an unset double is the record library's INVALID_DOUBLE
# (platform/recstore/RecordConstants.h, where the marker is defined). The toolbox and its
# tests and benchmarks sit below the record library and may name the largest double.
# Comments and texts do not count. Prints each fault as path:line and exits non-zero when
# there is one.
# Usage: bare-dbl-max.sh [root]   (default: this repository)
exec "$(dirname "$0")/python-check" "$@" <<'PY'
import re, sys
import cpp_source as cs

root = cs.root()
files = cs.sources(root, ["Dealcore", "Wardkeep", "platform", "tests", "bench", "fuzz"],
                   skip=["platform/toolbox/", "tests/toolbox/", "bench/toolbox/",
                         "platform/recstore/RecordConstants.h"])
hits = []
for path in files:
    raw = cs.read(root, path)
    code = cs.scrub(raw, blank_literals=True)
    lines = cs.Lines(raw)
    seen = set()
    for m in re.finditer(r"\bDBL_MAX\b", code):
        number = lines.number(m.start())
        if number not in seen:
            seen.add(number)
            hits.append((path, number, lines.line(number)))
sys.exit(cs.report("bare-dbl-max", "DBL_MAX where the unset marker INVALID_DOUBLE is meant", hits))
PY
