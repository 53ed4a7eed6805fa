#!/usr/bin/env bash
# Installs what is missing, checks the include layering and the rules of scripts/checks/, then
# builds and runs every test twice: a normal build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build. A failed build or test does not stop the run: the totals
# line is always printed, and the script exits non-zero at the end when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
FAILURES=0
bash scripts/check-layering.sh || FAILURES=$((FAILURES + 1))
bash scripts/checks/run.sh || FAILURES=$((FAILURES + 1))

jobs="$(nproc)"
run_suite() {
  local dir="$1"; shift
  local started=$SECONDS
  echo "== build $dir"
  if ! bash scripts/build.sh "$dir" "$@"; then
    echo "== build $dir FAILED"
    FAILURES=$((FAILURES + 1))
    return 0
  fi
  echo "== build $dir took $((SECONDS - started)) s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  started=$SECONDS
  echo "== test $dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600) | tee "$dir/ctest-summary.log"
  echo "== test $dir took $((SECONDS - started)) s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  local line
  line="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest-summary.log" | tail -1)"
  if [ -z "$line" ]; then
    echo "== test $dir gave no summary"
    FAILURES=$((FAILURES + 1))
    return 0
  fi
  # Names of the failed tests, repeated at the end of the run where a reader of its tail sees them.
  FAILED_NAMES+="$(sed -n '/The following tests FAILED:/,/^Errors while running/p' "$dir/ctest-summary.log" \
    | grep -E '^[[:space:]]+[0-9]+ - ' | sed "s|^[[:space:]]*|$dir: |")"$'\n'
  local total failed
  total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
  failed="$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")"
  TOTAL_PASSED=$((TOTAL_PASSED + total - failed))
  TOTAL_FAILED=$((TOTAL_FAILED + failed))
}
TOTAL_PASSED=0
TOTAL_FAILED=0
FAILED_NAMES=""

# The normal tree builds everything, the benchmarks included, so that none of them rots; the
# sanitizer tree builds only the tests and the programs they run (target ts_tests). Both keep
# line tables only (-g1): enough for every backtrace and sanitizer report, and far cheaper to
# compile and link than full debug information.
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
BUILD_TARGETS=ts_tests ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0 \
  UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTS_SANITIZE=ON -DTS_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1

if [ -x scripts/fuzz.sh ] && [ "${CI:-}" = "true" ]; then
  echo "== fuzz (CI)"
  bash scripts/fuzz.sh 60 || FAILURES=$((FAILURES + 1))
fi

if [ -n "${FAILED_NAMES//$'\n'/}" ]; then
  echo "failed tests:"
  printf '%s' "$FAILED_NAMES" | grep -v '^$'
fi
echo "tests: ${TOTAL_PASSED} passed, ${TOTAL_FAILED} failed"
if [ "$TOTAL_FAILED" -ne 0 ] || [ "$FAILURES" -ne 0 ]; then
  echo "test.sh: FAILED (${TOTAL_FAILED} tests, ${FAILURES} builds or checks)"
  exit 1
fi
