#!/usr/bin/env bash
# Builds and runs the nym run benchmark: 20 reply blocks of five hops
# through the book worker, and in the same round bare gpg encrypting the
# run's own 100 layer texts. Optional argument: the number of rounds
# (default 3).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_nym_run mrvbook mrvdos pgp zapfile launchers >/dev/null
"$build/bench/bench_nym_run" "$@"
