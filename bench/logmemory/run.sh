#!/usr/bin/env bash
# Peak resident memory of a run that logs 2,000,000 lines to its log file.
#   bench/logmemory/run.sh [lines]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
python3 "$root/bench/logmemory/log_memory.py" "$build/bin/MallowbrineEx" "$@"
