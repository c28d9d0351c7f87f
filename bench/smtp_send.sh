#!/usr/bin/env bash
# Builds and runs the SMTP benchmark: 500 messages of 5 KB through the SMTP
# control over one connection to a local aiosmtpd, the same messages queued
# and sent by one queue pass, beside msmtp sending the same messages to the
# same server. Optional argument: the number of messages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
# msmtp is only the yardstick here, not something the program needs.
if ! command -v msmtp >/dev/null 2>&1; then
  [ "$(id -u)" -eq 0 ] && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends msmtp >/dev/null || true
fi
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_smtp_send >/dev/null
"$build/bench/bench_smtp_send" "$@"
