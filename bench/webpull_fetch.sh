#!/usr/bin/env bash
# Builds and runs the HTTP control benchmark: a 30 KB page fetched N times
# (default 200) from a private nginx by the control, created by its class
# id, and by curl (installed by this script only, as a yardstick).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
if ! command -v curl >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends curl
fi
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_webpull_fetch webpull wsock32 >/dev/null
"$build/bench/bench_webpull_fetch" "$@"
