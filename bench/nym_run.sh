#!/usr/bin/env bash
# Builds and runs the nym run benchmark: 20 reply blocks of five hops
# through the book worker, beside 100 bare gpg encryptions. Optional
# argument: the number of runs (default 3).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_nym_run mrvbook mrvdos pgp zapfile launchers >/dev/null
"$build/bench/bench_nym_run" "$@"
