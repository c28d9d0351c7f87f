#!/usr/bin/env bash
# Builds and runs the book run benchmark: a 3-hop run of a 20 KB text beside
# three bare gpg encryptions of the same sizes, in alternating rounds.
# Optional argument: the number of rounds (default 9).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_book_run mrvbook mrvdos pgp zapfile launchers >/dev/null
"$build/bench/bench_book_run" "$@"
