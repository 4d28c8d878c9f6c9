#!/usr/bin/env bash
# Bulk work of scripts (data set fill, controls on a form, the log window) at
# two sizes a factor of 10 apart, with Python or the console beside it.
#   bench/bulk/run.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
python3 "$root/bench/bulk/bulk.py" "$build/bin/MallowbrineEx" "$@"
