#!/usr/bin/env bash
# System calls per request of the 16-client round trip with one I/O thread a side, ours and
# the peer's (the in-memory store and its benchmark client), server and client counted apart:
# scripts/bench-syscalls.sh [TREE] (TREE: a Release tree with bench/wirelay/wirelay_remote
# built, as for scripts/bench-remote.sh). The counts do not depend on the machine's load, so
# they compare builds where the speed figures of a busy machine cannot. Needs perf and the
# system-call tracepoints (root, or kernel.perf_event_paranoid at -1).
set -euo pipefail
cd "$(dirname "$0")/.."
TREE=${1:-${BENCH_TREE:-build-bench}}
REMOTE="$TREE/bench/wirelay/wirelay_remote"
PAYLOAD="600000:10.5:10.49:10.51:123456789"
export PAYLOAD
N=${SYSCALL_REQUESTS:-100000}
# Our round trip runs N requests after a warm-up of a twentieth of them per client.
OURS_TOTAL=$((N + N / 16 / 20 * 16))
# What is counted, each with its row label: every call, then the calls a round trip makes.
# Waits with a zero timeout (busy polling) are counted apart from those that may sleep.
LABELS=(all)
EVENTS=(-e raw_syscalls:sys_enter)
for c in recvfrom read recvmsg sendmsg sendto write writev epoll_ctl poll futex; do
  LABELS+=("$c")
  EVENTS+=(-e "syscalls:sys_enter_$c")
done
LABELS+=("epoll_wait" "epoll_wait(0)")
EVENTS+=(-e syscalls:sys_enter_epoll_wait --filter "timeout != 0" -e syscalls:sys_enter_epoll_wait --filter "timeout == 0")

[ -x "$REMOTE" ] || { echo "no $REMOTE: build the benchmarks first" >&2; exit 1; }
command -v perf >/dev/null || { echo "no perf on this machine" >&2; exit 1; }
OUT=$(mktemp -d)
PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$OUT"
}
trap cleanup EXIT
perf stat -x, "${EVENTS[@]}" -o "$OUT/probe" true 2>/dev/null && ! grep -q "not supported\|not counted" "$OUT/probe" ||
  { echo "perf cannot count system calls here (tracepoints need root or perf_event_paranoid -1)" >&2; exit 1; }

"$REMOTE" serve 1 >"$OUT/serve.out" 2>"$OUT/serve.log" &
OURS_PID=$!
PIDS+=("$OURS_PID")
PEER_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
redis-server --bind 127.0.0.1 --port "$PEER_PORT" --save "" --appendonly no --daemonize no >"$OUT/peer.log" 2>&1 &
PEER_PID=$!
PIDS+=("$PEER_PID")
for _ in $(seq 300); do grep -q '^port' "$OUT/serve.out" 2>/dev/null && break; sleep 0.02; done
for _ in $(seq 100); do redis-cli -p "$PEER_PORT" ping >/dev/null 2>&1 && break; sleep 0.05; done
PORT=$(awk '/^port/ { print $2; exit }' "$OUT/serve.out")
[ -n "$PORT" ] || { echo "our server did not start" >&2; exit 1; }

# Counts the server (pid $1) and the client command (the rest) while the client runs.
count() {
  local name=$1 server=$2 watcher
  shift 2
  timeout -s INT 300 perf stat -x, "${EVENTS[@]}" -p "$server" -o "$OUT/$name.server" 2>/dev/null &
  watcher=$!
  sleep 0.5  # perf attaches
  perf stat -x, "${EVENTS[@]}" -o "$OUT/$name.client" "$@" >"$OUT/$name.run" 2>&1
  kill -INT "$watcher"
  wait "$watcher" || true
}
count ours "$OURS_PID" "$REMOTE" roundtrip "$PORT" 16 1 "$N"
count peer "$PEER_PID" redis-benchmark -p "$PEER_PORT" -q -t set -d "${#PAYLOAD}" -c 16 -n "$N"

# The counts of one file per request, one a line, in the order of LABELS.
perRequest() { awk -F, -v n="$2" '$1 ~ /^[0-9]+$/ || $1 ~ /not counted/ { printf "%.2f\n", ($1 + 0) / n }' "$1"; }
for f in ours.server ours.client peer.server peer.client; do
  n=$OURS_TOTAL
  [[ $f == peer.* ]] && n=$N
  perRequest "$OUT/$f" "$n" >"$OUT/$f.per"
done
echo "== system calls per request, 16 clients, one I/O thread a side ($N requests)"
printf '%-14s %12s %12s %12s %12s\n' call "ours server" "ours client" "peer server" "peer client"
for i in "${!LABELS[@]}"; do
  row=()
  for f in ours.server ours.client peer.server peer.client; do row+=("$(sed -n "$((i + 1))p" "$OUT/$f.per")"); done
  # Calls nobody makes are left out.
  awk -v a="${row[0]:-0}" -v b="${row[1]:-0}" -v p="${row[2]:-0}" -v q="${row[3]:-0}" \
    'BEGIN { exit !(a + b + p + q >= 0.01) }' || continue
  printf '%-14s %12s %12s %12s %12s\n' "${LABELS[$i]}" "${row[0]:-0}" "${row[1]:-0}" "${row[2]:-0}" "${row[3]:-0}"
done
