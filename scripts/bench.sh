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
