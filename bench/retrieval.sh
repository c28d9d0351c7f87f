#!/usr/bin/env bash
# Builds and runs the retrieval benchmark: 1,000 messages of 5 KB from a
# private dovecot, our retrieval pass beside fetchmail. Optional argument:
# the number of messages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_retrieval >/dev/null
"$build/bench/bench_retrieval" "$@"
