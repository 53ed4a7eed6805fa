#!/usr/bin/env bash
# No hand-gated log call: the log macros and printf-form writers of the toolbox (YV_LOG*,
# YV_STDLOG, YV_DBGLOG, YV_DBGLOGF, yvStdLogNew, yvDbgLogNew, yvStdLog, yvDebugNew) gate
# themselves, and so does any macro whose definition asks a gate. A fault is an `if` on a gate
# query (logOn, dbgLogOn, loggerEnabled, logEnabled, fileLogEnabled, conLogEnabled, or any
# ...LogOn/...LogEnabled function) whose statement calls one of them, or an
# `if (!gate) return;` followed in the same block by one. Macro definitions are where gates
# belong and are not read; so are the gates themselves (toolbox/LogCenter.h and .cpp).
# Prints each fault as path:line and exits non-zero when there is one.
# Usage: hand-gated-logs.sh [root]   (default: this repository)
exec "$(dirname "$0")/python-check" "$@" <<'PY'
import re, sys
import cpp_source as cs

root = cs.root()
files = cs.sources(root, ["Dealcore", "Wardkeep", "platform", "tests", "bench", "fuzz"],
                   skip=["platform/toolbox/LogCenter.h", "platform/toolbox/LogCenter.cpp"])
GATE = re.compile(r"\b\w*(?:[lL]ogOn|[lL]ogEnabled|loggerEnabled)\s*\(")
writers = {"YV_LOG", "YV_LOG_INFO", "YV_LOG_WARN", "YV_LOG_ERROR", "YV_LOG_DEBUG", "YV_STDLOG",
           "YV_DBGLOG", "YV_DBGLOGF", "yvStdLogNew", "yvDbgLogNew", "yvStdLog", "yvDebugNew"}
texts = {p: cs.read(root, p) for p in files}
# Macros that gate themselves: their definition asks a gate.
for text in texts.values():
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)\((?:[^\n]*\\\n)*[^\n]*", text, re.M):
        if GATE.search(m.group(0)):
            writers.add(m.group(1))
WRITER = re.compile(r"\b(?:%s)\s*\(" % "|".join(sorted(writers)))

hits = []
for path, raw in texts.items():
    code = cs.scrub(raw, blank_literals=True, drop_directives=True)
    lines = cs.Lines(raw)
    for m in re.finditer(r"\bif\s*\(", code):
        open_at = m.end() - 1
        close = cs.matching(code, open_at)
        condition = code[open_at + 1:close - 1]
        if not GATE.search(condition):
            continue
        k = close
        while k < len(code) and code[k].isspace():
            k += 1
        if k < len(code) and code[k] == "{":
            end = cs.matching(code, k)
        else:
            end, depth = k, 0
            while end < len(code) and not (code[end] == ";" and depth == 0):
                depth += code[end] in "([{"
                depth -= code[end] in ")]}"
                end += 1
            end += 1
        body = code[k:end]
        gated = WRITER.search(body)
        if not gated and condition.lstrip().startswith("!") and re.match(r"\s*return\b", body):
            rest, depth, j = end, 0, end
            while j < len(code) and depth >= 0:
                depth += code[j] == "{"
                depth -= code[j] == "}"
                j += 1
            gated = WRITER.search(code[rest:j])
        if gated:
            number = lines.number(m.start())
            hits.append((path, number, lines.line(number)))
sys.exit(cs.report("hand-gated-logs", "a log call gated by hand (the log macros gate themselves)", hits))
PY
