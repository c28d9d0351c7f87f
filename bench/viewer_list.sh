#!/usr/bin/env bash
# Builds and runs the folder listing benchmark: folders of 750 and 10,000
# messages of 5 KB in the retrieval's format; a fresh listing without an
# index (cold) and with one (warm), beside head and cat on the same files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_viewer_list >/dev/null
"$build/bench/bench_viewer_list" "$@"
