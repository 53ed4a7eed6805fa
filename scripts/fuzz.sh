#!/usr/bin/env bash
# Builds every fuzz target with clang (tree build-fuzz) and runs them for SECONDS (default 60)
# between them, each for its equal share (at least 1 s), on a seed corpus made here. Exits
# non-zero when a target finds a crash.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/install-deps.sh

dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTS_BUILD_FUZZ=ON -DTS_BUILD_BENCH=OFF >/dev/null

# Fuzz targets: the executables declared under fuzz/<name>/.
targets=()
for f in fuzz/*/CMakeLists.txt; do
  [ -e "$f" ] || continue
  while read -r t; do targets+=("$t:$(dirname "$f")"); done \
    < <(sed -n 's/^[[:space:]]*add_executable(\([A-Za-z0-9_]*\).*/\1/p' "$f")
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi

names=()
for entry in "${targets[@]}"; do names+=("${entry%%:*}"); done
cmake --build "$dir" --target "${names[@]}" -j"$(nproc)"

share=$(( seconds / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1

status=0
for entry in "${targets[@]}"; do
  t="${entry%%:*}"; src="${entry#*:}"
  corpus="$dir/corpus/$t"; artifacts="$dir/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  if [ -x "$src/seeds.sh" ] || [ -f "$src/seeds.sh" ]; then
    bash "$src/seeds.sh" "$corpus"
  else
    printf 'seed' > "$corpus/seed"
  fi
  bin="$(find "$dir" -type f -name "$t" -perm -u+x | head -n1)"
  # The fuzzer's progress goes to a log of its own: the run's output ends with what matters.
  log="$dir/logs/$t.log"
  mkdir -p "$dir/logs"
  echo "== fuzz $t for ${share}s (log $log)"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "$bin" -max_total_time="$share" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "== $t failed; inputs in $artifacts"
    status=1
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
  fi
done
exit "$status"
