#!/usr/bin/env bash
# Builds the ThreadSanitizer tree (build-tsan) and runs the tests in it with the project's
# suppressions: scripts/tsan.sh [ctest -R regex]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build-tsan -DTS_TSAN=ON -DTS_BUILD_BENCH=OFF
cd build-tsan
TSAN_OPTIONS="suppressions=$PWD/../scripts/tsan.supp halt_on_error=1" \
  ctest --output-on-failure -j"$(nproc)" --timeout 600 ${1:+-R "$1"}
