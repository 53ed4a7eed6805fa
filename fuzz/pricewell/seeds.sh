#!/usr/bin/env bash
# Writes the seed corpus of the function table: one frame of each function, well formed.
set -euo pipefail
dir="$1"
mkdir -p "$dir"
python3 - "$dir" <<'PY'
import struct, sys
def cstr(s): return s.encode() + b"\0"
def doc(elems):
    body = b"".join(elems) + b"\0"
    return struct.pack("<i", len(body) + 4) + body
def s(k, v): return b"\x02" + cstr(k) + struct.pack("<i", len(v.encode()) + 1) + cstr(v)
def i32(k, v): return b"\x10" + cstr(k) + struct.pack("<i", v)
def i64(k, v): return b"\x12" + cstr(k) + struct.pack("<q", v)
def sub(k, d, t=b"\x03"): return t + cstr(k) + d
def frame(seq, kind, name, body):
    return doc([i64("seq", seq), i32("kind", kind), s("name", name), i32("mode", 0), sub("body", body)])
sh = [i32("platform_id", 10000), s("market", "SH"), s("stock", "600000")]
seeds = {
    "login": frame(1, 1, "login", doc([s("user", "u"), s("pass", "p")])),
    "daily": frame(2, 1, "requestByDaily", doc([s("market", "SH")])),
    "dates": frame(3, 1, "requestByCount", doc([i32("traderDate", 1), s("market", "SZ")])),
    "subscribe": frame(4, 2, "subscribeByCount", doc(sh + [i32("model", 1)])),
    "unsubscribe": frame(5, 1, "unsubscribe", doc([i32("platform_id", 10000), i64("seq", 4)])),
    "status": frame(6, 2, "subscribeStatus", doc([i32("platform_id", 1111)])),
    "mirror": frame(7, 2, "subscribeQuotesMirror", doc([i32("platform_id", 10000), s("market", "SH")])),
    "reload": frame(8, 1, "reload", doc([sub("infos", doc([sub("0", doc([i32("pid", 1111), sub("addrs", doc([s("0", "127.0.0.1:1")]), b"\x04")]))]), b"\x04")])),
    "history": frame(9, 1, "requestByCount", doc(sh + [i32("metaId", 1010), i64("count", 5)])),
}
seeds["sequence"] = seeds["subscribe"] + seeds["subscribe"] + seeds["unsubscribe"] + seeds["status"]
for name, data in seeds.items():
    open(f"{sys.argv[1]}/{name}.bin", "wb").write(data)
PY
