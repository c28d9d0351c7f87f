#!/usr/bin/env bash
# Builds and runs the import benchmark: Unix mailboxes of 2,000 and COUNT
# (default 20,000) messages of about 5 KB are imported into empty folders,
# one file per message, and `git mailsplit` splits the same files; time and
# peak memory of each are printed. The import's memory should not grow with
# the size of the file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BUILD:-$top/build}
count=${1:-20000}
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_mail_import >/dev/null
bench="$build/bench/bench_mail_import"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for n in 2000 "$count"; do
  box="$work/mbox-$n"
  "$bench" make "$box" "$n"
  echo "== $n messages, $(du -m "$box" | cut -f1) MB"
  mkdir "$work/morvel-$n" "$work/split-$n"
  "$bench" import "$box" "$work/morvel-$n"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "git mailsplit:  %e s  peak memory %M KB" git mailsplit -o"$work/split-$n" "$box" >/dev/null
  else
    echo "git mailsplit:"
    time git mailsplit -o"$work/split-$n" "$box" >/dev/null
  fi
  echo "files: morvel $(ls "$work/morvel-$n" | wc -l), git mailsplit $(ls "$work/split-$n" | wc -l)"
done
