#!/usr/bin/env bash
# Builds the benchmarks in an optimised tree and runs each (or those whose name matches $1).
# With the in-memory store's server and benchmark client installed, the networking layer is
# then measured beside it on loopback with client and server in separate processes, in
# alternating rounds (scripts/bench-remote.sh). The machine may be shared: compare the
# ratios of one run, not figures of different runs.
set -euo pipefail
cd "$(dirname "$0")/.."
# BENCH_TREE: an existing build tree to run instead of building build-bench.
TREE=${BENCH_TREE:-build-bench}
if [ -z "${BENCH_TREE:-}" ]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DTS_BUILD_BENCH=ON
fi
filter="${1:-}"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

find "$TREE/bench" -type f -name '*_bench' -perm -u+x | sort | while read -r b; do
  name="$(basename "$b")"
  if [ -n "$filter" ] && [[ "$name" != *"$filter"* ]]; then continue; fi
  echo "== $name"
  extra=()
  # The persistence ratio is taken from medians of interleaved runs: disk sync times drift
  # between runs more than the two writers differ.
  [ "$name" = keepsake_bench ] && extra=(--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true)
  (cd "$(dirname "$b")" && "./$name" --benchmark_min_time=0.2 "${extra[@]}" --benchmark_out="$OUT/$name.json" \
    --benchmark_out_format=json)
done

# A figure of one wirelay benchmark (its full name; the figure's key, items_per_second by
# default) from the run above.
ours() {
  awk -v n="$1" -v k="\"${2:-items_per_second}\":" '
    /"name":/ { v = $0; sub(/.*"name": *"/, "", v); sub(/".*/, "", v); cur = v }
    index($0, k) && cur == n { v = $0; sub(/.*: */, "", v); sub(/,.*/, "", v); print v; exit }
  ' "$OUT/wirelay_bench.json" 2>/dev/null
}

# A figure of one benchmark of the run above: the program, the benchmark's full name, the
# figure's key (real_time by default); empty when the run has none.
figure() {
  [ -f "$OUT/$1.json" ] || return 0
  awk -v n="$2" -v k="\"${3:-real_time}\":" '
    /"name":/ { v = $0; sub(/.*"name": *"/, "", v); sub(/".*/, "", v); cur = v }
    index($0, k) && cur == n { v = $0; sub(/.*: */, "", v); sub(/,.*/, "", v); print v; exit }
  ' "$OUT/$1.json"
}
quotient() { awk -v a="${1:-0}" -v b="${2:-0}" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else print "n/a" }'; }

if [ -f "$OUT/dealcore_bench.json" ]; then
  echo
  echo "== the core against its peers (in one process: time ratio, CPU ratio, CPU per operation of both in ns)"
  printf '%-58s %7s %7s %7s %12s %12s\n' "" target time cpu "cpu/op" "peer cpu/op"
  # row LABEL TARGET THIS PEER: two benchmarks of dealcore_bench, this one over its peer.
  row() {
    local t1 t2 c1 c2
    t1=$(figure dealcore_bench "$3"); t2=$(figure dealcore_bench "$4")
    c1=$(figure dealcore_bench "$3" cpu_time); c2=$(figure dealcore_bench "$4" cpu_time)
    printf '%-58s %7s %7s %7s %12.0f %12.0f\n' "$1" "$2" "$(quotient "$t1" "$t2")" "$(quotient "$c1" "$c2")" \
      "${c1:-0}" "${c2:-0}"
  }
  for kind in 2:stock 1:futures 3:credit; do
    row "full recomputation, 100,000 / 1,000 positions (${kind#*:})" 120 \
      "BM_FullRecomputation/${kind%%:*}/100000" "BM_FullRecomputation/${kind%%:*}/1000"
  done
  for n in 100 1000 10000 100000; do
    row "stock deal / stock order, info lines off, $n each" 2 "BM_StockDealWithInfoOff/$n" "BM_StockOrderWithInfoOff/$n"
  done
  for n in 1000 100000; do
    row "stock order, info lines on / off, $n each" - "BM_StockOrder/$n" "BM_StockOrderWithInfoOff/$n"
  done
  # The store's own counters: its time and CPU against the bare insert's, per record.
  for n in 1000 10000; do
    b="BM_UpdateOrdersWithTwoSubscribers/$n/manual_time"
    printf '%-58s %7s %7s %7s %12.0f %12.0f\n' "store update + 2 subscribers / bare map insert, $n" 1.5 \
      "$(awk -v v="$(figure dealcore_bench "$b" store_vs_map)" 'BEGIN { printf "%.2f", v }')" \
      "$(awk -v v="$(figure dealcore_bench "$b" store_vs_map_cpu)" 'BEGIN { printf "%.2f", v }')" \
      "$(figure dealcore_bench "$b" store_cpu_ns)" "$(figure dealcore_bench "$b" map_cpu_ns)"
  done
fi

if [ -n "$filter" ] && [[ "wirelay_bench" != *"$filter"* ]]; then exit 0; fi
echo
echo "== bounds at their defaults against switched off (in one process; on / off)"
for c in RoundTrip/clients:1 RoundTrip/clients:16 Push/conns:100 NotifyAll/conns:100; do
  on=$(ours "BM_$c/bounds:1/real_time"); off=$(ours "BM_$c/bounds:0/real_time")
  printf '%-44s %14.0f %14.0f %8s\n' "$c" "${on:-0}" "${off:-0}" "$(awk -v a="${on:-0}" -v b="${off:-0}" \
    'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else print "n/a" }')"
done
if ! command -v redis-server >/dev/null || ! command -v redis-benchmark >/dev/null; then
  echo "(no in-memory store server installed: no peer figures)"
  exit 0
fi
bash scripts/bench-remote.sh "$TREE" "$OUT"
