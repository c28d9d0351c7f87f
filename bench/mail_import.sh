#!/usr/bin/env bash
# Builds and runs the import benchmark: Unix mailboxes of 2,000 and COUNT
# (default 20,000) messages of about 5 KB are imported into empty folders,
# one file per message, and `git mailsplit` splits the same files, in
# ROUNDS (default 3) alternating rounds; time and peak memory of each are
# printed, then the medians and their ratio. The import's memory should not
# grow with the size of the file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BUILD:-$top/build}
count=${1:-20000}
rounds=${2:-3}
if ! command -v git >/dev/null || [ ! -x /usr/bin/time ]; then
  echo "needs git and /usr/bin/time (Debian packages git and time)" >&2
  exit 1
fi
[ -f "$build/build.ninja" ] || "$top/scripts/build.sh"
cmake --build "$build" --target bench_mail_import >/dev/null
bench="$build/bench/bench_mail_import"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for n in 2000 "$count"; do
  box="$work/mbox-$n"
  "$bench" make "$box" "$n"
  echo "== $n messages, $(du -m "$box" | cut -f1) MB, $rounds rounds, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  ours=() theirs=()
  for ((r = 1; r <= rounds; r++)); do
    rm -rf "$work/morvel-$n" "$work/split-$n"
    mkdir "$work/morvel-$n" "$work/split-$n"
    line=$("$bench" import "$box" "$work/morvel-$n")
    echo "$line"
    ours+=("$(awk '{ for (i = 1; i < NF; i++) if ($(i + 1) == "s") print $i }' <<<"$line")")
    line=$( { /usr/bin/time -f "git mailsplit:  %e s  peak memory %M KB" git mailsplit -o"$work/split-$n" "$box" >/dev/null; } 2>&1)
    echo "$line"
    theirs+=("$(awk '{ print $3 }' <<<"$line")")
  done
  echo "files: morvel $(ls "$work/morvel-$n" | wc -l), git mailsplit $(ls "$work/split-$n" | wc -l)"
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  echo "medians: morvel $a s, git mailsplit $b s, morvel / git mailsplit $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
done
