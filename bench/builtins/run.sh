#!/usr/bin/env bash
# Built-in functions through their dispatchers, and string lists.
#   bench/builtins/run.sh [extra Google Benchmark flags]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
"$build/bin/builtins_bench" "$@"
