#!/usr/bin/env bash
# Builds the fuzz harnesses in a separate clang build with the sanitizers and
# runs each for the given number of seconds (default 60) over its seed
# corpus. New inputs found go to a scratch corpus, not into the tree; a
# crash leaves its input in the build folder's fuzz/artifacts/.
# Usage: fuzz/run.sh [seconds] [harness...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_FUZZ_BUILD:-/tmp/fuzzbuild}
seconds=${1:-60}
shift || true

CC=clang CXX=clang++ MORVEL_BUILD="$build" "$top/scripts/build.sh" \
  -DMORVEL_FUZZ=ON -DMORVEL_SANITIZE=ON -DMORVEL_TESTS=OFF

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for dir in "$top"/fuzz/corpus/*/; do
    harnesses+=("$(basename "$dir")")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen

status=0
for h in "${harnesses[@]}"; do
  scratch="$build/fuzz/scratch/$h"
  artifacts="$build/fuzz/artifacts/$h/"
  mkdir -p "$scratch" "$artifacts"
  echo "== $h: ${seconds}s"
  if ! "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$artifacts" -print_final_stats=1 \
      "$scratch" "$top/fuzz/corpus/$h"; then
    echo "== $h: FAILED (input in $artifacts)"
    status=1
  fi
done
exit $status
