#!/usr/bin/env bash
# Builds and installs the program into a temporary folder, then times its
# retrieval as the user runs it (a start with one automatic account) beside
# fetchmail: 1,000, 3,000 and 6,000 messages of 5 KB from a private dovecot.
# Optional arguments: the counts. ROUNDS sets the timed rounds (default 3).
# Runs on $DISPLAY when there is one, offscreen otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
# fetchmail is only the yardstick here, not something the program needs.
if ! command -v fetchmail >/dev/null 2>&1; then
  [ "$(id -u)" -eq 0 ] && apt-get install -y -qq --no-install-recommends fetchmail >/dev/null || true
fi
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" >/dev/null
# A short folder name: the program wants a DOS-style path.
prefix=$(mktemp -d /tmp/mrvbXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$build/bench/bench_retrieval_window" "$prefix" "$@"
