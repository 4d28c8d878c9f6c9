#!/usr/bin/env bash
# The script engine against CPython and Lua 5.4 on the same workloads: four
# programs run (recursive fib(30), a 10-million-iteration loop with a branch
# and arithmetic, 200,000 appends s := s + x, filling and summing a
# one-million-element array) and one compiled without running (a generated
# 20,000-line program). Times are process CPU seconds measured inside each
# interpreter (start-up excluded), the best of RUNS runs (default 5); the
# ratios divide the engine's time by the other's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
driver=$build/bin/script_bench_driver
python=/usr/bin/python3
lua=lua5.4
runs=${RUNS:-5}

[ -x "$driver" ] || { echo "build first: $driver is missing" >&2; exit 1; }
command -v "$lua" > /dev/null || { echo "$lua is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$python "$here/gen_program.py" "$work"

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

printf '%-34s %10s %10s %10s %12s %12s\n' workload engine python lua engine/py engine/lua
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
    printf "%-34s %10.3f %10.3f %10.3f %12.2f %12.2f\n", l, a, b, c, a / (b > 0 ? b : 1e-9), a / (c > 0 ? c : 1e-9) }'
}

for w in fib loop concat array; do
  check "$w" "$here/pascal/$w.qlavpas" "$here/python/$w.py" "$here/lua/$w.lua"
done
row "fib(30), recursive" run "$here/pascal/fib.qlavpas" "$here/python/fib.py" "$here/lua/fib.lua"
row "loop of 10M with branch" run "$here/pascal/loop.qlavpas" "$here/python/loop.py" "$here/lua/loop.lua"
row "s := s + x, 200,000 times" run "$here/pascal/concat.qlavpas" "$here/python/concat.py" "$here/lua/concat.lua"
row "array of 1M: fill and sum" run "$here/pascal/array.qlavpas" "$here/python/array.py" "$here/lua/array.lua"
row "compile 20,000 lines (no run)" compile "$work/big.qlavpas" "$work/big.py" "$work/big.lua" --compile-only
