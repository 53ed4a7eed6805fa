#!/usr/bin/env bash
# Builds the benchmarks in an optimised tree and runs each (or those whose name matches $1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DTS_BUILD_BENCH=ON
filter="${1:-}"
find build-bench/bench -type f -name '*_bench' -perm -u+x | sort | while read -r b; do
  name="$(basename "$b")"
  if [ -n "$filter" ] && [[ "$name" != *"$filter"* ]]; then continue; fi
  echo "== $name"
  (cd "$(dirname "$b")" && "./$name" --benchmark_min_time=0.2)
done
