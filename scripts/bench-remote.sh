#!/usr/bin/env bash
# The networking layer beside the in-memory store on loopback, client and server in separate
# processes (as installations run them): scripts/bench-remote.sh [TREE [SCRATCH]]
# (TREE: a Release tree with bench/wirelay/wirelay_remote built; scripts/bench.sh runs this).
# Each round measures every case on both sides, ours and the peer's in turn (the order
# changes each round), and prints the ratio of the round; the medians end the output. Pushes
# are counted where they are delivered, by subscriber programs of ours on both sides, with
# the same payload. BENCH_ROUNDS (7) sets the number of rounds. A row of bare sockets (no
# framing, no handlers, one thread a side) shows the floor the one-thread case stands on.
set -euo pipefail
cd "$(dirname "$0")/.."
TREE=${1:-${BENCH_TREE:-build-bench}}
KEEP_OUT=${2:+1}
OUT=${2:-$(mktemp -d)}
ROUNDS=${BENCH_ROUNDS:-7}
REMOTE="$TREE/bench/wirelay/wirelay_remote"
PAYLOAD="600000:10.5:10.49:10.51:123456789"
export PAYLOAD
N1=20000          # round trips with one client
N16=100000        # round trips with 16 clients
PUBLISHES=20000   # publishes to 100 subscribers (2,000,000 deliveries)
SUBSCRIBERS=100
SUB_THREADS=4     # threads of either subscriber program

[ -x "$REMOTE" ] || { echo "no $REMOTE: build the benchmarks first" >&2; exit 1; }
PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
}
trap 'cleanup; [ -n "$KEEP_OUT" ] || rm -rf "$OUT"' EXIT

# Waits (bounded) until the file holds a line beginning with the word.
wait_line() {
  local i
  for i in $(seq 300); do grep -q "^$2" "$1" 2>/dev/null && return 0; sleep 0.02; done
  echo "no \"$2\" line in $1" >&2
  return 1
}

# Our servers: the engine's default of 4 I/O threads, and one I/O thread. Started from this
# shell, not a command substitution, so that their ids reach the cleanup.
serve() {
  "$REMOTE" serve "$1" >"$OUT/serve$1.out" 2>"$OUT/serve$1.log" &
  PIDS+=($!)
  wait_line "$OUT/serve$1.out" port
}
serve 4
serve 1
PORT4=$(awk '/^port/ { print $2; exit }' "$OUT/serve4.out")
PORT1=$(awk '/^port/ { print $2; exit }' "$OUT/serve1.out")
# The floor under any design of the one-thread case: bare sockets, a read and a write per
# request, frames of our sizes. Its ratio to the peer bounds what ours can reach on this machine.
"$REMOTE" bareserve >"$OUT/bare.out" 2>"$OUT/bare.log" &
PIDS+=($!)
wait_line "$OUT/bare.out" port
PORT_BARE=$(awk '/^port/ { print $2; exit }' "$OUT/bare.out")
PEER_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
redis-server --bind 127.0.0.1 --port "$PEER_PORT" --save "" --appendonly no --daemonize no >"$OUT/peer.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do redis-cli -p "$PEER_PORT" ping >/dev/null 2>&1 && break; sleep 0.05; done

# "rps p50_us p99_us" of a run of the peer's benchmark client ("-q --csv": a header, then
# "name","rps","avg","min","p50","p95","p99","max", latencies in milliseconds).
peer_set() {
  redis-benchmark -p "$PEER_PORT" -q --csv -t set -d "${#PAYLOAD}" "$@" | awk -F, 'NR > 1 {
    for (i = 1; i <= NF; i++) gsub(/"/, "", $i)
    printf "%s %.1f %.1f\n", $(NF - 6), $(NF - 3) * 1000, $(NF - 1) * 1000; exit }'
}

# Deliveries per second to 100 subscribers, counted by the subscriber program ($1: "ours" or
# "peer") while a publisher sends PUBLISHES, 100 in flight.
push100() {
  local sub="$OUT/sub.out" pid
  rm -f "$sub"
  if [ "$1" = ours ]; then
    "$REMOTE" subscribe "$PORT4" "$SUBSCRIBERS" "$SUB_THREADS" $((PUBLISHES * SUBSCRIBERS)) >"$sub" 2>>"$OUT/sub.log" &
  else
    "$REMOTE" respsubscribe "$PEER_PORT" "$SUBSCRIBERS" "$SUB_THREADS" $((PUBLISHES * SUBSCRIBERS)) bench \
      >"$sub" 2>>"$OUT/sub.log" &
  fi
  pid=$!
  wait_line "$sub" ready
  if [ "$1" = ours ]; then
    "$REMOTE" publish "$PORT4" "$PUBLISHES" 100 2>>"$OUT/sub.log"
  else
    redis-benchmark -p "$PEER_PORT" -q -c 1 -P 100 -n "$PUBLISHES" publish bench "$PAYLOAD" >/dev/null
  fi
  wait "$pid"
  awk 'NR == 2 { print $1 }' "$sub"
}

# One case on one side: "per_second p50_us" (p50 0 where not measured).
measure() {
  case "$1/$2" in
    rt1/ours) "$REMOTE" roundtrip "$PORT4" 1 4 "$N1" ;;
    rt1/peer | sync1/peer) peer_set -c 1 -n "$N1" ;;
    sync1/ours) "$REMOTE" synccall "$PORT4" 1 "$N1" ;;
    rt16/ours) "$REMOTE" roundtrip "$PORT4" 16 4 "$N16" ;;
    rt16/peer | rt16one/peer | rt16bare/peer) peer_set -c 16 -n "$N16" ;;
    rt16one/ours) "$REMOTE" roundtrip "$PORT1" 16 1 "$N16" ;;
    rt16bare/ours) "$REMOTE" bareroundtrip "$PORT_BARE" 16 "$N16" ;;
    push100/*) echo "$(push100 "$2") 0" ;;
  esac 2>>"$OUT/run.log" | awk '{ print $1, $2 }'
}

CASES=(rt1 sync1 rt16 rt16one rt16bare push100)
declare -A TITLE=(
  [rt1]="round trip, 1 client vs SET -c 1"
  [sync1]="sync call, 1 caller thread vs SET -c 1"
  [rt16]="round trip, 16 clients vs SET -c 16"
  [rt16one]="the same, 1 I/O thread a side"
  [rt16bare]="bare sockets, the floor of the same"
  [push100]="push to 100 vs PUBLISH, delivered"
)
: >"$OUT/rounds"
echo
echo "== beside the in-memory store on loopback, client and server in separate processes"
echo "   ($ROUNDS rounds, ours and the peer's in turn; load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-40s %5s %12s %12s %7s %9s %9s\n' case round ours/s peer/s ratio "ours p50" "peer p50"
for ((r = 1; r <= ROUNDS; r++)); do
  for c in "${CASES[@]}"; do
    if ((r % 2)); then
      read -r o op50 <<<"$(measure "$c" ours)"
      read -r p pp50 <<<"$(measure "$c" peer)"
    else
      read -r p pp50 <<<"$(measure "$c" peer)"
      read -r o op50 <<<"$(measure "$c" ours)"
    fi
    ratio=$(awk -v a="${o:-0}" -v b="${p:-0}" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else print "n/a" }')
    printf '%-40s %5d %12.0f %12.0f %7s %9.1f %9.1f\n' "${TITLE[$c]}" "$r" "${o:-0}" "${p:-0}" "$ratio" \
      "${op50:-0}" "${pp50:-0}"
    echo "$c $ratio ${op50:-0} ${pp50:-0}" >>"$OUT/rounds"
  done
done
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); else print "n/a" }'; }
echo
echo "== medians of the rounds (load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-40s %7s %9s %9s %s\n' case ratio "ours p50" "peer p50" "ratios of the rounds"
for c in "${CASES[@]}"; do
  all=$(awk -v c="$c" '$1 == c { print $2 }' "$OUT/rounds")
  printf '%-40s %7s %9s %9s %s\n' "${TITLE[$c]}" "$(median <<<"$all")" \
    "$(awk -v c="$c" '$1 == c { print $3 }' "$OUT/rounds" | median)" \
    "$(awk -v c="$c" '$1 == c { print $4 }' "$OUT/rounds" | median)" "$(tr '\n' ' ' <<<"$all")"
done
