#!/usr/bin/env bash
# The script engine against CPython and Lua 5.4 on the same workloads, in
# three tables.
#
# Workloads: six programs run (recursive fib(30), a 10-million-iteration loop
# with a branch and arithmetic, 200,000 appends s := s + x, filling and summing
# a one-million-element array, a string list of 200,000 lines sorted, searched
# 100,000 times and joined, and Format/IntToStr string building in a loop of
# 1,000,000) and one compiled without running (a generated 20,000-line
# program). Times are process CPU seconds measured inside each interpreter
# (start-up excluded), the best of RUNS runs (default 5); the ratios divide the
# engine's time by the other's.
#
# Compile scale: main blocks of 150,000, 300,000 and 600,000 assignments
# compiled without running: CPU seconds and peak resident memory (megabytes,
# the interpreter itself included), the best of SCALE_RUNS runs (default 1).
#
# Start-up: wall-clock milliseconds of MallowbrineEx on an empty script in
# console mode against `python3 -c pass`, STARTS runs each (default 30), by
# this script's own loop and, when it is installed, by hyperfine (which also
# gives the processor time of a start, user and system).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
driver=$build/bin/script_bench_driver
python=/usr/bin/python3
lua=lua5.4
runs=${RUNS:-5}
scale_runs=${SCALE_RUNS:-1}
starts=${STARTS:-30}
ex=$build/bin/MallowbrineEx

[ -x "$driver" ] || { echo "build first: $driver is missing" >&2; exit 1; }
command -v "$lua" > /dev/null || { echo "$lua is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$python "$here/gen_program.py" "$work" 150000 300000 600000

# time <phase> <command...>: the time the command reports for the phase.
time_of() {
  local phase=$1 t
  shift
  t=$("$@" 2>&1 >/dev/null | awk -v p="$phase" '$1 == p { print $2 }')
  [ -n "$t" ] || { echo "no $phase time from: $*" >&2; exit 1; }
  echo "$t"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

# Each program must print the same result in the three languages.
check() {
  local name=$1 ours theirs lua_out
  ours=$("$driver" "$2" 2>/dev/null)
  theirs=$($python "$here/python/runner.py" "$3" 2>/dev/null)
  lua_out=$($lua "$here/lua/runner.lua" "$4" 2>/dev/null)
  if [ "$ours" != "$theirs" ] || [ "$ours" != "$lua_out" ]; then
    echo "$name: results differ: engine '$ours', python '$theirs', lua '$lua_out'" >&2
    exit 1
  fi
}

printf '%-38s %10s %10s %10s %12s %12s\n' workload engine python lua engine/py engine/lua
# The three interpreters take turns, so that a change of the machine's load
# meets all of them; each keeps its best time.
row() {
  local label=$1 phase=$2 pas=$3 py=$4 lu=$5 flag=${6:-}
  local a='' b='' c=''
  for ((i = 0; i < runs; i++)); do
    a=$(min "$(time_of "$phase" "$driver" $flag "$pas")" "$a")
    b=$(min "$(time_of "$phase" $python "$here/python/runner.py" "$py" $flag)" "$b")
    c=$(min "$(time_of "$phase" $lua "$here/lua/runner.lua" "$lu" $flag)" "$c")
  done
  awk -v l="$label" -v a="$a" -v b="$b" -v c="$c" 'BEGIN {
    printf "%-38s %10.3f %10.3f %10.3f %12.2f %12.2f\n", l, a, b, c, a / (b > 0 ? b : 1e-9), a / (c > 0 ? c : 1e-9) }'
}

for w in fib loop concat array stringlist format; do
  check "$w" "$here/pascal/$w.qlavpas" "$here/python/$w.py" "$here/lua/$w.lua"
done
row "fib(30), recursive" run "$here/pascal/fib.qlavpas" "$here/python/fib.py" "$here/lua/fib.lua"
row "loop of 10M with branch" run "$here/pascal/loop.qlavpas" "$here/python/loop.py" "$here/lua/loop.lua"
row "s := s + x, 200,000 times" run "$here/pascal/concat.qlavpas" "$here/python/concat.py" "$here/lua/concat.lua"
row "array of 1M: fill and sum" run "$here/pascal/array.qlavpas" "$here/python/array.py" "$here/lua/array.lua"
row "TStringList 200,000: sort, find, join" run "$here/pascal/stringlist.qlavpas" "$here/python/stringlist.py" \
  "$here/lua/stringlist.lua"
row "Format/IntToStr, 1,000,000 times" run "$here/pascal/format.qlavpas" "$here/python/format.py" "$here/lua/format.lua"
row "compile 20,000 lines (no run)" compile "$work/big.qlavpas" "$work/big.py" "$work/big.lua" --compile-only

# phases <command...>: "seconds kilobytes" of the compile phase.
phases() {
  "$@" 2>&1 >/dev/null | awk '$1 == "compile" { t = $2 } $1 == "rss" { m = $2 } END { print t, m }'
}

echo
printf '%-38s %21s %21s %21s\n' "compile only (seconds, MB)" engine python lua
for n in 150000 300000 600000; do
  cells=()
  for cmd in "$driver --compile-only $work/flat$n.qlavpas" \
             "$python $here/python/runner.py $work/flat$n.py --compile-only" \
             "$lua $here/lua/runner.lua $work/flat$n.lua --compile-only"; do
    best=''
    kb=0
    for ((i = 0; i < scale_runs; i++)); do
      read -r t m < <(phases $cmd)
      [ -n "$t" ] || { echo "no compile time from: $cmd" >&2; exit 1; }
      best=$(min "$t" "$best")
      kb=$m
    done
    cells+=("$(awk -v t="$best" -v m="$kb" 'BEGIN { printf "%8.3f s %7.0f MB", t, m / 1024 }')")
  done
  printf '%-38s %21s %21s %21s\n' "$n statements" "${cells[@]}"
done

# Start-up: the empty script in console mode, against python3 -c pass.
empty=$work/empty.qlavpas
echo 'begin end.' > "$empty"
export MALLOWBRINE_HEADLESS=1
# wall_ms <command...>: mean and best wall-clock milliseconds over $starts runs.
wall_ms() {
  local total=0 best='' t0 t1 ms
  for ((i = 0; i < starts; i++)); do
    t0=$(date +%s%N)
    "$@" > /dev/null 2>&1
    t1=$(date +%s%N)
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')
    total=$(awk -v a="$total" -v b="$ms" 'BEGIN { print a + b }')
    best=$(min "$ms" "$best")
  done
  awk -v s="$total" -v n="$starts" -v b="$best" 'BEGIN { printf "%8.1f mean %8.1f best", s / n, b }'
}
"$ex" "$empty" > /dev/null 2>&1 || true # warm the file cache
echo
printf '%-38s %s\n' "start-up, ms (own loop)" "$(printf '%s runs' "$starts")"
printf '%-38s %s\n' "MallowbrineEx empty.qlavpas" "$(wall_ms "$ex" "$empty")"
printf '%-38s %s\n' "python3 -c pass" "$(wall_ms $python -c pass)"
if command -v hyperfine > /dev/null; then
  hyperfine -N --warmup 3 --runs "$starts" --export-json "$work/start.json" \
    "$ex $empty" "$python -c pass" > /dev/null 2>&1
  $python - "$work/start.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))['results']:
    name = 'MallowbrineEx empty.qlavpas' if 'Mallowbrine' in r['command'] else 'python3 -c pass'
    # CPU per start: user and system time, the mean of the runs.
    print('%-38s %8.1f mean %8.1f best %8.1f cpu  (hyperfine)' % (
        name, r['mean'] * 1000, r['min'] * 1000, (r['user'] + r['system']) * 1000))
PY
fi
