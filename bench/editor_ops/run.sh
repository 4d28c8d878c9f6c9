#!/usr/bin/env bash
# Everyday work on a large page at two sizes a factor of 10 apart: Find
# presses, Replace one by one, Replace all of several kinds with their undo,
# indenting the whole page with its undo and redo, typing, saving.
#   bench/editor_ops/run.sh [SMALL_LINES] [LARGE_LINES]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/ops_bench" "${1:-10000}" "${2:-100000}"
