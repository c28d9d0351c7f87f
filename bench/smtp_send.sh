#!/usr/bin/env bash
# Builds and runs the SMTP benchmark: 500 messages of 5 KB through the SMTP
# control over one connection beside Python's smtplib (and postfix's
# smtp-source -d where present) sending the same messages over one
# connection; then queue passes of 250, 500 and 1,000 queued messages beside
# the bare control; all to the same fast server (postfix's smtp-sink where
# present, run as nobody when started as root, else a sink in the
# benchmark).
# Optional arguments: the number of messages, the number of rounds, the
# number of queue-pass rounds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build=${MORVEL_BUILD:-$top/build}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_smtp_send >/dev/null
"$build/bench/bench_smtp_send" "$@"
