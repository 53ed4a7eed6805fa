#!/usr/bin/env bash
# The networking layer beside the in-memory store on loopback, client and server in separate
# processes (as installations run them): scripts/bench-remote.sh [TREE [SCRATCH]]
# (TREE: a Release tree with bench/wirelay/wirelay_remote built; scripts/bench.sh runs this).
# Each round measures every case on both sides, ours and the peer's in turn (the order
# changes each round), ours with spinning on (busy_poll_micros at its default) and off (0),
# and prints the ratio of the round, the CPU per operation of both sides (server and client
# processes together, subscribers included) and the load average it was taken at; the medians
# end the output. Pushes are counted where they are delivered, by subscriber programs of ours
# on both sides, with the same payload. BENCH_ROUNDS (7) sets the number of rounds,
# BENCH_SCALE (1) divides the counts for a shorter run, BENCH_CASES picks cases. A row of bare sockets (no framing, no
# handlers, one thread a side) shows the floor the one-thread case stands on.
set -euo pipefail
cd "$(dirname "$0")/.."
TREE=${1:-${BENCH_TREE:-build-bench}}
KEEP_OUT=${2:+1}
OUT=${2:-$(mktemp -d)}
ROUNDS=${BENCH_ROUNDS:-7}
SCALE=${BENCH_SCALE:-1}
REMOTE="$TREE/bench/wirelay/wirelay_remote"
PAYLOAD="600000:10.5:10.49:10.51:123456789"
export PAYLOAD
N1=$((20000 / SCALE))          # round trips with one client
N16=$((100000 / SCALE))        # round trips with 16 clients
PUBLISHES=$((20000 / SCALE))   # publishes to 100 subscribers (2,000,000 deliveries)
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

# Our servers: the engine's default of 4 I/O threads, and one I/O thread, each with spinning
# on and off. Started from this shell, not a command substitution, so that their ids reach
# the cleanup.
declare -A SPORT SPID
serve() {
  local name="$1$2"
  if [ "$2" = off ]; then
    BUSY_POLL_MICROS=0 "$REMOTE" serve "$1" >"$OUT/serve$name.out" 2>"$OUT/serve$name.log" &
  else
    "$REMOTE" serve "$1" >"$OUT/serve$name.out" 2>"$OUT/serve$name.log" &
  fi
  PIDS+=($!)
  SPID[$name]=$!
  wait_line "$OUT/serve$name.out" port
  SPORT[$name]=$(awk '/^port/ { print $2; exit }' "$OUT/serve$name.out")
}
serve 4 on
serve 4 off
serve 1 on
serve 1 off
# The floor under any design of the one-thread case: bare sockets, a read and a write per
# request, frames of our sizes. Its ratio to the peer bounds what ours can reach on this machine.
"$REMOTE" bareserve >"$OUT/bare.out" 2>"$OUT/bare.log" &
PIDS+=($!)
BARE_PID=$!
wait_line "$OUT/bare.out" port
PORT_BARE=$(awk '/^port/ { print $2; exit }' "$OUT/bare.out")
PEER_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
redis-server --bind 127.0.0.1 --port "$PEER_PORT" --save "" --appendonly no --daemonize no >"$OUT/peer.log" 2>&1 &
PIDS+=($!)
PEER_PID=$!
for _ in $(seq 100); do redis-cli -p "$PEER_PORT" ping >/dev/null 2>&1 && break; sleep 0.05; done

# CPU seconds a process has used (user and system).
cpu_of() {
  awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat" 2>/dev/null || echo 0
}
# Runs a client command ($2...); its CPU seconds (user and system) go to $OUT/$1.
timed() {
  local name="$1" TIMEFORMAT='%U %S'
  shift
  { time "$@" 2>>"$OUT/run.log"; } 2>"$OUT/$name.time"
  awk '{ print $1 + $2 }' "$OUT/$name.time" >"$OUT/$name"
}

# "rps p50_us p99_us" of a run of the peer's benchmark client ("-q --csv": a header, then
# "name","rps","avg","min","p50","p95","p99","max", latencies in milliseconds).
peer_set() {
  timed cpu redis-benchmark -p "$PEER_PORT" -q --csv -t set -d "${#PAYLOAD}" "$@" >"$OUT/peer.csv"
  awk -F, 'NR > 1 {
    for (i = 1; i <= NF; i++) gsub(/"/, "", $i)
    printf "%s %.1f %.1f\n", $(NF - 6), $(NF - 3) * 1000, $(NF - 1) * 1000; exit }' "$OUT/peer.csv"
}

# Deliveries per second to 100 subscribers, counted by the subscriber program ($1: "ours" or
# "peer") while a publisher sends PUBLISHES, 100 in flight ($2: ours publishes from the
# handler, "publish", or from the server's feed thread, "feedpublish"; $3 our server). The
# subscriber's CPU is added to $OUT/cpu.
push100() {
  local sub="$OUT/sub.out" pid
  rm -f "$sub"
  if [ "$1" = ours ]; then
    timed cpu.sub "$REMOTE" subscribe "$3" "$SUBSCRIBERS" "$SUB_THREADS" $((PUBLISHES * SUBSCRIBERS)) >"$sub" &
  else
    timed cpu.sub "$REMOTE" respsubscribe "$PEER_PORT" "$SUBSCRIBERS" "$SUB_THREADS" $((PUBLISHES * SUBSCRIBERS)) bench \
      >"$sub" &
  fi
  pid=$!
  wait_line "$sub" ready
  if [ "$1" = ours ]; then
    timed cpu "$REMOTE" "$2" "$3" "$PUBLISHES" 100
  else
    timed cpu redis-benchmark -p "$PEER_PORT" -q -c 1 -P 100 -n "$PUBLISHES" publish bench "$PAYLOAD" >/dev/null
  fi
  wait "$pid"
  awk '{ s += $1 } END { print s }' "$OUT/cpu" "$OUT/cpu.sub" >"$OUT/cpu.all" && mv "$OUT/cpu.all" "$OUT/cpu"
  awk 'NR == 2 { print $1 }' "$sub"
}

# One case on one side ($3: on or off, our spinning): "per_second p50_us cpu_us_per_op" (p50
# 0 where not measured), the CPU of the server and the client processes together.
measure() {
  local side="$2" spin="$3" server ops before after line
  if [ "$side" = ours ]; then
    case "$1" in
      rt16one) server=1$spin ;;
      rt16bare) server=bare ;;
      *) server=4$spin ;;
    esac
  fi
  case "$1" in
    rt1) ops=$N1 ;; sync1) ops=$N1 ;; push100 | feed100) ops=$((PUBLISHES * SUBSCRIBERS)) ;; *) ops=$N16 ;;
  esac
  local pid=$PEER_PID port=0
  if [ "$side" = ours ]; then
    if [ "$server" = bare ]; then pid=$BARE_PID; port=$PORT_BARE; else pid=${SPID[$server]}; port=${SPORT[$server]}; fi
  fi
  if [ "$spin" = off ]; then export BUSY_POLL_MICROS=0; else unset BUSY_POLL_MICROS; fi
  before=$(cpu_of "$pid")
  echo 0 >"$OUT/cpu"
  case "$1/$side" in
    rt1/ours) timed cpu "$REMOTE" roundtrip "$port" 1 4 "$N1" >"$OUT/line" ;;
    rt1/peer | sync1/peer) peer_set -c 1 -n "$N1" >"$OUT/line" ;;
    sync1/ours) timed cpu "$REMOTE" synccall "$port" 1 "$N1" >"$OUT/line" ;;
    rt16/ours) timed cpu "$REMOTE" roundtrip "$port" 16 4 "$N16" >"$OUT/line" ;;
    rt16/peer | rt16one/peer | rt16bare/peer) peer_set -c 16 -n "$N16" >"$OUT/line" ;;
    rt16one/ours) timed cpu "$REMOTE" roundtrip "$port" 16 1 "$N16" >"$OUT/line" ;;
    rt16bare/ours) timed cpu "$REMOTE" bareroundtrip "$port" 16 "$N16" >"$OUT/line" ;;
    push100/ours) echo "$(push100 ours publish "$port") 0" >"$OUT/line" ;;
    feed100/ours) echo "$(push100 ours feedpublish "$port") 0" >"$OUT/line" ;;
    push100/peer | feed100/peer) echo "$(push100 peer)" 0 >"$OUT/line" ;;
  esac
  unset BUSY_POLL_MICROS
  after=$(cpu_of "$pid")
  read -r line <"$OUT/line" || line="0 0"
  awk -v l="$line" -v b="$before" -v a="$after" -v c="$(cat "$OUT/cpu")" -v n="$ops" 'BEGIN {
    split(l, f, " "); printf "%s %s %.3f\n", f[1], f[2], (a - b + c) * 1e6 / n }'
}

# BENCH_CASES: the cases to run (of these, by name), all by default.
CASES=(${BENCH_CASES:-rt1 sync1 rt16 rt16one rt16bare push100 feed100})
declare -A TITLE=(
  [rt1]="round trip, 1 client vs SET -c 1"
  [sync1]="sync call, 1 caller thread vs SET -c 1"
  [rt16]="round trip, 16 clients vs SET -c 16"
  [rt16one]="the same, 1 I/O thread a side"
  [rt16bare]="bare sockets, the floor of the same"
  [push100]="push to 100 from a handler vs PUBLISH"
  [feed100]="push to 100 from a feed thread vs PUBLISH"
)
# The spinning settings each case runs with ("-": none, bare sockets).
spins_of() { [ "$1" = rt16bare ] && echo "-" || echo "on off"; }
ratio() { awk -v a="${1:-0}" -v b="${2:-0}" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else print "n/a" }'; }
load() { cut -d' ' -f1 /proc/loadavg; }
: >"$OUT/rounds"
echo
echo "== beside the in-memory store on loopback, client and server in separate processes"
echo "   ($ROUNDS rounds, ours and the peer's in turn, ours with spinning on and off; CPU in us per"
echo "   operation of server and client together; cpu ratio: ours / peer's; load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-42s %4s %5s %10s %10s %6s %8s %8s %7s %7s %6s %5s\n' case spin round ours/s peer/s ratio "ours p50" "peer p50" \
  "ours us" "peer us" "cpu x" load
for ((r = 1; r <= ROUNDS; r++)); do
  for c in "${CASES[@]}"; do
    spins=($(spins_of "$c"))
    # The peer between our two settings; which of ours goes first changes each round.
    ((r % 2)) || spins=($(printf '%s\n' "${spins[@]}" | tac))
    declare -A got=()
    read -r o op50 ocpu <<<"$(measure "$c" ours "${spins[0]}")"
    got[${spins[0]}]="$o $op50 $ocpu $(load)"
    read -r p pp50 pcpu <<<"$(measure "$c" peer on)"
    if [ "${#spins[@]}" -gt 1 ]; then
      read -r o op50 ocpu <<<"$(measure "$c" ours "${spins[1]}")"
      got[${spins[1]}]="$o $op50 $ocpu $(load)"
    fi
    for s in $(spins_of "$c"); do
      read -r o op50 ocpu l <<<"${got[$s]}"
      printf '%-42s %4s %5d %10.0f %10.0f %6s %8.1f %8.1f %7.3f %7.3f %6s %5s\n' "${TITLE[$c]}" "$s" "$r" "${o:-0}" \
        "${p:-0}" "$(ratio "$o" "$p")" "${op50:-0}" "${pp50:-0}" "${ocpu:-0}" "${pcpu:-0}" "$(ratio "$ocpu" "$pcpu")" "$l"
      echo "$c $s $(ratio "$o" "$p") ${op50:-0} ${pp50:-0} $(ratio "$ocpu" "$pcpu") $l" >>"$OUT/rounds"
    done
    unset got
  done
done
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); else print "n/a" }'; }
col() { awk -v c="$1" -v s="$2" -v k="$3" '$1 == c && $2 == s { print $k }' "$OUT/rounds"; }
echo
echo "== medians of the rounds (load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-42s %4s %7s %9s %9s %6s %6s %s\n' case spin ratio "ours p50" "peer p50" "cpu x" load "ratios of the rounds"
for c in "${CASES[@]}"; do
  for s in $(spins_of "$c"); do
    printf '%-42s %4s %7s %9s %9s %6s %6s %s\n' "${TITLE[$c]}" "$s" "$(col "$c" "$s" 3 | median)" \
      "$(col "$c" "$s" 4 | median)" "$(col "$c" "$s" 5 | median)" "$(col "$c" "$s" 6 | median)" \
      "$(col "$c" "$s" 7 | median)" "$(col "$c" "$s" 3 | tr '\n' ' ')"
  done
done
