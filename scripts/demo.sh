#!/usr/bin/env bash
# Demo of the trading system.
#   bash scripts/demo.sh         installs the packages, builds, lays out demo/, starts the
#                                daemon and a front client, waits until the guarded sample
#                                server has registered, shows the guarded sample desk's trading
#                                morning on the core as it runs (its quotes by subscription from
#                                the guarded quote server, fed by the guarded simulated front's
#                                replay of the morning; after a stop, what it continues with from
#                                demo/userdata/desk.db and the front's position) with the pictures
#                                of its panels (demo/userdata/pictures/), and leaves them
#                                running
#   bash scripts/demo.sh stop    stops the front client and the daemon (which stops the
#                                programs it guards); guarded programs left by a daemon that
#                                was killed are stopped too (SIGTERM, then SIGKILL)
#   bash scripts/demo.sh status  shows what runs (a daemon that died is told apart from one
#                                that runs), the guarded programs and the address file
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEMO=$ROOT/demo
BUILD=$ROOT/build
RUN=$DEMO/run

# The pid file's process runs (an ended one waiting to be reaped does not).
alive() {
  local pid state
  [ -f "$1" ] || return 1
  pid=$(cat "$1")
  kill -0 "$pid" 2>/dev/null || return 1
  state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ]
}

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_for() {
  local limit=$1; shift
  local i
  for ((i = 0; i < limit * 10; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

sample_found() { (cd "$DEMO/bin" && ./sample_front --query sample >/dev/null 2>&1); }
addr_bound() { grep -q 'binded="true"' "$DEMO/userdata/addr.xml" 2>/dev/null; }
# The query prints the connection notice first and the address last.
sample_registered() { (cd "$DEMO/bin" && ./sample_front --query sample | tail -n 1); }

# Starts a program in the background in bin/, in a session of its own, with no descriptor
# of this script's other than the output file; its pid goes to the pid file.
launch() {
  local pidfile=$1 out=$2; shift 2
  (
    cd "$DEMO/bin"
    for fd in $(ls /proc/$BASHPID/fd); do
      if [ "$fd" -gt 2 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
    done
    exec setsid "$@" </dev/null >"$out" 2>&1
  ) &
  echo $! >"$pidfile"
}

# Prints the guarded desk's report as it grows, until its last line; false after $1 seconds.
show_morning() {
  local report=$DEMO/userdata/desk-morning.txt shown=0 i total
  for ((i = 0; i < $1 * 10; i++)); do
    if [ -f "$report" ]; then
      total=$(wc -l <"$report")
      if [ "$total" -gt "$shown" ]; then
        sed -n "$((shown + 1)),${total}p" "$report"
        shown=$total
      fi
      # The last line shown, not the file's: lines written since are shown in the next round.
      [ "$shown" -gt 0 ] && sed -n "${shown}p" "$report" | grep -qx "the morning is done" && return 0
    fi
    sleep 0.1
  done
  return 1
}

# The daemon gives its programs kill_grace_seconds (5 s in the sample) before SIGKILL: it is
# given 20 s.
stop_pid() {
  local file=$1 name=$2 i
  if alive "$file"; then
    kill -TERM "$(cat "$file")" 2>/dev/null || true
    for ((i = 0; i < 200; i++)); do alive "$file" || break; sleep 0.1; done
    if alive "$file"; then
      echo "$name did not stop in 20 s, killing it"
      kill -KILL "$(cat "$file")" 2>/dev/null || true
    fi
    echo "stopped $name"
  fi
  rm -f "$file"
}

# The guarded program names of the demo's configuration.
guarded_names() {
  [ -f "$DEMO/config/wardkeep.xml" ] || return 0
  sed -n 's/.*<Process[^>]*name="\([^"]*\)".*/\1/p' "$DEMO/config/wardkeep.xml"
}

# Pids of this user's processes whose program file is bin/<name> of the demo.
guarded_pids() {
  local file target pid exe
  target=$(readlink -f "$DEMO/bin/$1" 2>/dev/null) || return 0
  for file in /proc/[0-9]*/exe; do
    exe=$(readlink "$file" 2>/dev/null) || continue
    if [ "$exe" = "$target" ]; then
      pid=${file#/proc/}
      echo "${pid%/exe}"
    fi
  done
}

# Guarded programs that outlived a killed daemon: SIGTERM, 10 s to end, then SIGKILL.
stop_orphans() {
  local name pids i
  for name in $(guarded_names); do
    pids=$(guarded_pids "$name")
    [ -n "$pids" ] || continue
    kill -TERM $pids 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      [ -n "$(guarded_pids "$name")" ] || break
      sleep 0.1
    done
    pids=$(guarded_pids "$name")
    if [ -n "$pids" ]; then
      echo "$name did not stop in 10 s, killing it"
      kill -KILL $pids 2>/dev/null || true
    fi
    echo "stopped $name left by the daemon"
  done
}

do_stop() {
  stop_pid "$RUN/front.pid" "front client"
  stop_pid "$RUN/wardkeep.pid" "Wardkeep"
  stop_orphans
}

do_status() {
  local name pids
  if alive "$RUN/wardkeep.pid"; then
    echo "Wardkeep runs (pid $(cat "$RUN/wardkeep.pid"))"
  elif [ -f "$RUN/wardkeep.pid" ]; then
    echo "Wardkeep is dead (pid $(cat "$RUN/wardkeep.pid") has ended without a stop; bash scripts/demo.sh stop clears up)"
  else
    echo "Wardkeep does not run"
  fi
  alive "$RUN/front.pid" && echo "front client runs (pid $(cat "$RUN/front.pid"))" || echo "front client does not run"
  for name in $(guarded_names); do
    pids=$(guarded_pids "$name" | tr '\n' ' ')
    [ -n "$pids" ] && echo "guarded $name runs (pid ${pids% })" || echo "guarded $name does not run"
  done
  if [ -f "$DEMO/userdata/addr.xml" ]; then
    if alive "$RUN/wardkeep.pid"; then cat "$DEMO/userdata/addr.xml"; else echo "(address file left by a daemon that no longer runs)"; fi
  fi
  return 0
}

do_start() {
  if alive "$RUN/wardkeep.pid"; then
    echo "the demo already runs; stop it with: bash scripts/demo.sh stop"
    do_status
    return 0
  fi
  bash scripts/install-deps.sh
  BUILD_TARGETS="Wardkeep sample_server sample_desk MdFront Pricewell PricewellUpstream" bash scripts/build.sh "$BUILD"

  mkdir -p "$DEMO/bin" "$DEMO/config" "$DEMO/userdata" "$DEMO/log" "$RUN"
  install -m 755 "$BUILD/Wardkeep/Wardkeep" "$DEMO/bin/Wardkeep"
  # The guarded program, and a copy of the same program for the front client: the daemon
  # kills every process of a guarded program file, so the front client runs its own file.
  install -m 755 "$BUILD/platform/host/sample_server/sample_server" "$DEMO/bin/sample_server"
  install -m 755 "$BUILD/platform/host/sample_server/sample_server" "$DEMO/bin/sample_front"
  install -m 755 "$BUILD/platform/host/sample_desk/sample_desk" "$DEMO/bin/sample_desk"
  # The panel plug-ins the desk takes its pictures with, beside it, where it looks for them.
  install -m 755 "$BUILD/Briefboard/libBriefboard.so" "$BUILD/Evenhand/libEvenhand.so" "$DEMO/bin/"
  # The quote road: the lists' upstream, the front replaying the morning, the quote server.
  install -m 755 "$BUILD/Pricewell/PricewellUpstream" "$DEMO/bin/PricewellUpstream"
  install -m 755 "$BUILD/platform/mdapi/MdFront" "$DEMO/bin/MdFront"
  install -m 755 "$BUILD/Pricewell/Pricewell" "$DEMO/bin/Pricewell"
  install -m 644 config/pricewell-desk.lua config/pricewell-log.properties config/desk-lists.csv \
    config/mdfront-morning.txt "$DEMO/config/"
  # The desk's task scripts: the core runs them only from luaScripts/ beside bin/.
  mkdir -p "$DEMO/luaScripts"
  install -m 644 "$BUILD"/platform/host/luaScripts/*.lua "$DEMO/luaScripts/"
  install -D -m 644 "$BUILD"/platform/host/luaScripts/task/Error.lua "$DEMO/luaScripts/task/Error.lua"
  install -m 644 config/wardkeep.xml config/wardkeep-log.properties "$DEMO/config/"
  install -m 644 config/desk.conf config/desk_quotes.csv config/desk-log.properties "$DEMO/config/"
  mkdir -p "$DEMO/userdata/log"
  rm -f "$DEMO/userdata/addr.xml" "$DEMO/userdata/daemon.lua" "$DEMO/userdata/desk-morning.txt"
  rm -f "$DEMO"/userdata/pictures/*.png

  # ../userdata and ../log are relative to the working directory, bin/.
  launch "$RUN/wardkeep.pid" "$DEMO/log/wardkeep.out" ./Wardkeep ../config/wardkeep.xml
  if ! wait_for 10 addr_bound; then
    echo "Wardkeep did not bind in 10 s; see $DEMO/log/wardkeep.out and $DEMO/log/wardkeep.log" >&2
    do_stop
    return 1
  fi
  # The front client logs in (as client 1), which makes the daemon start the sample server.
  launch "$RUN/front.pid" "$DEMO/log/front.out" ./sample_front --tag front
  if ! wait_for 20 sample_found; then
    echo "the sample server did not register in 20 s; see $DEMO/log/" >&2
    do_stop
    return 1
  fi

  if ! show_morning 120; then
    echo "the sample desk did not finish its morning in 120 s; see $DEMO/userdata/desk-morning.txt and $DEMO/userdata/log/desk.log" >&2
    do_stop
    return 1
  fi

  echo
  echo "Wardkeep runs (pid $(cat "$RUN/wardkeep.pid")) and guards the sample server, the quote road and the sample desk."
  echo "  address file:   $DEMO/userdata/addr.xml"
  sed 's/^/                  /' "$DEMO/userdata/addr.xml"
  echo "  sample server:  registered under \"sample\" at $(sample_registered)"
  echo "  quote road:     simulated front 127.0.0.1:17610 (replays the morning, position in $DEMO/userdata/mdfront.state),"
  echo "                  quote server $(grep -ho 'listening on [0-9.:]*' "$DEMO/log/wardkeep.out" | tail -n 1 | sed 's/listening on //') (platform 20001 on the front; log $DEMO/log/pricewell.log)"
  echo "  sample desk:    its morning in $DEMO/userdata/desk-morning.txt, the core's log in $DEMO/userdata/log/desk.log"
  echo "                  persistence in $DEMO/userdata/desk.db: started again after a stop, the desk continues from it"
  sed -n 's/^pictures: /  panel picture:  /p' "$DEMO/userdata/desk-morning.txt"
  echo "  logs:           $DEMO/log/wardkeep.log (daemon), $DEMO/log/*.out (program output)"
  echo "  look up a tag:  (cd $DEMO/bin && ./sample_front --query sample)"
  echo "  stop it:        bash scripts/demo.sh stop"
}

case "${1:-start}" in
  start) do_start ;;
  stop) do_stop ;;
  status) do_status ;;
  *) echo "usage: bash scripts/demo.sh [start|stop|status]" >&2; exit 64 ;;
esac
