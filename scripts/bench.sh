#!/usr/bin/env bash
# Builds the benchmarks in an optimised tree and runs each (or those whose name matches $1).
# With the in-memory store's server and benchmark client installed, the networking benchmark
# runs beside it on loopback in the same run (SET with 1 and 16 clients, PUBLISH to 1 and
# 100 subscribers) and the ratios are printed. The machine may be shared: compare the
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
PEER_PID=""
SUB_PIDS=()
cleanup() {
  local p
  for p in "${SUB_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ -n "$PEER_PID" ]; then kill "$PEER_PID" 2>/dev/null || true; wait "$PEER_PID" 2>/dev/null || true; fi
  rm -rf "$OUT"
}
trap cleanup EXIT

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
if ! command -v redis-server >/dev/null || ! command -v redis-benchmark >/dev/null; then
  echo "(no in-memory store server installed: no peer figures)"
  exit 0
fi
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null || echo 16379)
redis-server --bind 127.0.0.1 --port "$PORT" --save "" --appendonly no --daemonize no >"$OUT/peer.log" 2>&1 &
PEER_PID=$!
for _ in $(seq 50); do redis-cli -p "$PORT" ping >/dev/null 2>&1 && break; sleep 0.1; done

# Requests per second, p50 and p99 in microseconds of a redis-benchmark run ("-q --csv": a
# header, then "name","rps","avg","min","p50","p95","p99","max", latencies in milliseconds).
peer_csv() {
  redis-benchmark -p "$PORT" -q --csv "$@" | awk -F, 'NR > 1 {
    for (i = 1; i <= NF; i++) gsub(/"/, "", $i)
    printf "%s %.1f %.1f\n", $(NF - 6), $(NF - 3) * 1000, $(NF - 1) * 1000; exit }'
}
peer_rps() { peer_csv "$@" | cut -d" " -f1; }

read -r set1 set1p50 set1p99 <<<"$(peer_csv -t set -c 1 -n 50000)"
read -r set16 set16p50 set16p99 <<<"$(peer_csv -t set -c 16 -n 200000)"
pub() {  # $1 subscribers: messages delivered per second
  local n=$1 i rps
  SUB_PIDS=()
  for ((i = 0; i < n; i++)); do redis-cli -p "$PORT" subscribe bench >/dev/null & SUB_PIDS+=($!); done
  for _ in $(seq 100); do
    [ "$(redis-cli -p "$PORT" pubsub numsub bench | tail -n 1)" -ge "$n" ] && break; sleep 0.1
  done
  # Pipelined 100 deep, as our push benchmark sends batches of 100 without waiting.
  rps=$(peer_rps -c 1 -P 100 -n 200000 publish bench "600000:10.5:10.49:10.51:123456789")
  for i in "${SUB_PIDS[@]}"; do kill "$i" 2>/dev/null || true; done
  SUB_PIDS=()
  awk -v r="$rps" -v n="$n" 'BEGIN { printf "%.0f", r * n }'
}
pub1=$(pub 1)
pub100=$(pub 100)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo
echo "== beside the in-memory store on loopback (same run; ours / peer)"
printf '%-44s %14s %14s %8s\n' "case" "ours/s" "peer/s" "ratio"
line() { printf '%-44s %14.0f %14.0f %8s\n' "$1" "${2:-0}" "${3:-0}" "$(ratio "${2:-0}" "${3:-0}")"; }
line "round trip, 1 client  vs SET -c 1" "$(ours BM_RoundTrip/clients:1/bounds:1/real_time)" "$set1"
line "round trip, 16 clients vs SET -c 16" "$(ours BM_RoundTrip/clients:16/bounds:1/real_time)" "$set16"
line "sync call, 1 caller thread vs SET -c 1" "$(ours BM_SyncCall/clients:1/real_time)" "$set1"
line "sync calls, 16 caller threads vs SET -c 16" "$(ours BM_SyncCall/clients:16/real_time)" "$set16"
line "push to 1 vs PUBLISH to 1 subscriber" "$(ours BM_Push/conns:1/bounds:1/real_time)" "$pub1"
line "push to 100 vs PUBLISH to 100 subscribers" "$(ours BM_Push/conns:100/bounds:1/real_time)" "$pub100"
line "notify all 100 vs PUBLISH to 100 subscribers" "$(ours BM_NotifyAll/conns:100/bounds:1/real_time)" "$pub100"
echo
echo "== round-trip latency in microseconds (same run; ours and peer)"
printf '%-44s %10s %10s %10s %10s\n' "case" "ours p50" "peer p50" "ours p99" "peer p99"
lat() { printf '%-44s %10.1f %10.1f %10.1f %10.1f\n' "$1" "$(ours "$2" p50_us)" "$3" "$(ours "$2" p99_us)" "$4"; }
lat "round trip, 1 client  vs SET -c 1" BM_RoundTrip/clients:1/bounds:1/real_time "$set1p50" "$set1p99"
lat "round trip, 16 clients vs SET -c 16" BM_RoundTrip/clients:16/bounds:1/real_time "$set16p50" "$set16p99"
lat "sync call, 1 caller thread vs SET -c 1" BM_SyncCall/clients:1/real_time "$set1p50" "$set1p99"
lat "sync calls, 16 caller threads vs SET -c 16" BM_SyncCall/clients:16/real_time "$set16p50" "$set16p99"
echo
echo "== bounds at their defaults against switched off (same run; on / off)"
for c in RoundTrip/clients:1 RoundTrip/clients:16 Push/conns:100 NotifyAll/conns:100; do
  on=$(ours "BM_$c/bounds:1/real_time"); off=$(ours "BM_$c/bounds:0/real_time")
  printf '%-44s %14.0f %14.0f %8s\n' "$c" "${on:-0}" "${off:-0}" "$(ratio "${on:-0}" "${off:-0}")"
done
