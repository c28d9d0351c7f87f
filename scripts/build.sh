#!/usr/bin/env bash
# Configures and builds into $MORVEL_BUILD (default: build/ in the checkout).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BUILD:-$top/build}

args=(-S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${MORVEL_BUILD_TYPE:-RelWithDebInfo})
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake "${args[@]}" "$@" >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL limits the parallel jobs (default: one a core).
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
