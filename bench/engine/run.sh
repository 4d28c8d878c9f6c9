#!/usr/bin/env bash
# The engine's workloads as statement trees, then the same programs in CPython.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin/bench_engine_trees
"$bin"
echo "-- CPython"
/usr/bin/python3 - <<'PY'
import time
def t(f):
    s = time.perf_counter(); f(); return time.perf_counter() - s
def fib(n): return n if n < 2 else fib(n - 1) + fib(n - 2)
def loop():
    s = 0
    for i in range(1, 10000001): s = s + i
def appends():
    s = ''
    for i in range(200000): s = s + 'x'
def array():
    a = [0] * 1000000
    for i in range(1000000): a[i] = i
    s = 0
    for i in range(1000000): s = s + a[i]
print("fib30      %.3f s" % t(lambda: fib(30)))
print("loop10M    %.3f s" % t(loop))
print("append200k %.3f s" % t(appends))
print("array1M    %.3f s" % t(array))
PY
