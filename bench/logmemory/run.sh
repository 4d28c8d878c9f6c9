#!/usr/bin/env bash
# Peak resident memory of runs that log 200,000 and 2,000,000 lines to their log file.
#   bench/logmemory/run.sh [lines of the larger run]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
python3 "$root/bench/logmemory/log_memory.py" "$build/bin/MallowbrineEx" "$@"
