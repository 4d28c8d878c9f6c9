#!/usr/bin/env bash
# How deep source may nest: the longest flat chain of "else if" branches
# (BasicScript's ElseIf) that compiles and runs on an 8 MB stack, the size a
# program's main thread has, per syntax; each branch is a level of nesting in
# the intermediate form, so the chain measures the stack the compiler takes
# per level. Then the compile time of chains of 500 and 5,000 branches (CPU
# seconds, best of RUNS, default 3): the ratio should be near 10.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
driver=${BUILD_DIR:-$root/build}/bin/script_bench_driver
runs=${RUNS:-3}
[ -x "$driver" ] || { echo "build first: $driver is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fits <syntax> <n>: the chain of n branches compiles and takes its last branch.
fits() {
  /usr/bin/python3 "$here/gen_chain.py" "$1" "$2" "$work/chain"
  [ "$( (ulimit -s 8192; "$driver" "$work/chain") 2>/dev/null || true)" = "b$(($2 - 1))" ]
}

# compile_time <syntax> <n>: the best compile time of the chain, or "-" when
# it does not compile (on the stack of the shell's own limit).
compile_time() {
  local best='' t
  /usr/bin/python3 "$here/gen_chain.py" "$1" "$2" "$work/chain"
  for ((i = 0; i < runs; i++)); do
    t=$( ("$driver" --compile-only "$work/chain" 2>&1 >/dev/null || echo failed) 2>/dev/null |
      awk '$1 == "compile" { t = $2 } $1 == "failed" { t = "" } END { print t }')
    [ -n "$t" ] || { echo -; return; }
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

printf '%-8s %16s %14s %14s %8s\n' syntax "branches on 8MB" "500 (s)" "5000 (s)" ratio
for syntax in pascal cpp js basic; do
  lo=100
  hi=200000
  while ((hi - lo > 10)); do
    mid=$(((lo + hi) / 2))
    if fits "$syntax" "$mid"; then lo=$mid; else hi=$mid; fi
  done
  small=$(compile_time "$syntax" 500)
  large=$(compile_time "$syntax" 5000)
  awk -v s="$syntax" -v n="$lo" -v a="$small" -v b="$large" 'BEGIN {
    if (a == "-" || b == "-") printf "%-8s %16d %14s %14s %8s\n", s, n, a, b, "-"
    else printf "%-8s %16d %14.4f %14.4f %8.1f\n", s, n, a, b, b / (a > 0 ? a : 1e-9) }'
done
