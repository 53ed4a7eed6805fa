#!/usr/bin/env bash
# Runs every rule check of this folder (each *.sh but this runner and the self-tests), then the
# self-tests (selftest.sh, *-selftest.sh). Exits non-zero when any of them fails; a failure does
# not stop the others.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
failed=0
for script in "$here"/*.sh; do
    case "$(basename "$script")" in run.sh | selftest.sh | *-selftest.sh) continue ;; esac
    bash "$script" || failed=$((failed + 1))
done
for script in "$here"/selftest.sh "$here"/*-selftest.sh; do
    [ -f "$script" ] || continue
    bash "$script" || failed=$((failed + 1))
done
if [ "$failed" -ne 0 ]; then
    echo "checks: FAILED ($failed)"
    exit 1
fi
echo "checks: ok"
