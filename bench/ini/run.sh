#!/usr/bin/env bash
# Ini files in bulk: a script writes N new keys into one section of a
# TMemIniFile, then lists the section and reads one key back; and it writes
# N sections and erases three in four of them one by one. Python's
# configparser does the same (case-insensitive keys, as ours). Two sizes a
# factor of 10 apart, so that the cost per key shows whether it grows.
# Times are process CPU seconds of the run phase (start-up and compilation
# excluded), the best of RUNS runs (default 3).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
driver=$build/bin/script_bench_driver
python=/usr/bin/python3
runs=${RUNS:-3}
sizes=${SIZES:-"10000 100000"}

[ -x "$driver" ] || { echo "build first: $driver is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_of() {
  local t
  t=$("$@" 2>&1 >/dev/null | awk '$1 == "run" { print $2 }')
  [ -n "$t" ] || { echo "no run time from: $*" >&2; exit 1; }
  echo "$t"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

printf '%-44s %10s %10s %10s\n' workload engine python engine/py
for case in "write:TMemIniFile.WriteString, %d new keys" "sections:%d sections, 3 in 4 erased"; do
  name=${case%%:*}
  for n in $sizes; do
    sed "s/@N@/$n/g" "$here/memini_$name.qlavpas" > "$work/memini$n.qlavpas"
    sed "s/@N@/$n/g" "$here/memini_$name.py" > "$work/memini$n.py"
    ours=$("$driver" "$work/memini$n.qlavpas" 2>/dev/null)
    theirs=$($python "$root/bench/scripts/python/runner.py" "$work/memini$n.py" 2>/dev/null)
    [ "$ours" = "$theirs" ] || { echo "results differ: engine '$ours', python '$theirs'" >&2; exit 1; }
    a='' b=''
    for ((i = 0; i < runs; i++)); do
      a=$(min "$(run_of "$driver" "$work/memini$n.qlavpas")" "$a")
      b=$(min "$(run_of $python "$root/bench/scripts/python/runner.py" "$work/memini$n.py")" "$b")
    done
    # shellcheck disable=SC2059
    awk -v l="$(printf "${case#*:}" "$n")" -v a="$a" -v b="$b" 'BEGIN {
      printf "%-44s %10.3f %10.3f %10.2f\n", l, a, b, a / (b > 0 ? b : 1e-9) }'
  done
done
