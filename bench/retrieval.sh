#!/usr/bin/env bash
# Builds and runs the retrieval benchmark: 1,000, 4,000 and 8,000 messages
# of 5 KB from a private dovecot, our retrieval pass beside fetchmail and
# getmail6, the cost per message at each size. Optional arguments: the
# counts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
# fetchmail and getmail6 are only the yardsticks here, not something the
# program needs.
for pair in fetchmail:fetchmail getmail:getmail6; do
  if ! command -v "${pair%%:*}" >/dev/null 2>&1; then
    [ "$(id -u)" -eq 0 ] && apt-get install -y -qq --no-install-recommends "${pair#*:}" >/dev/null || true
  fi
done
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_retrieval >/dev/null
"$build/bench/bench_retrieval" "$@"
