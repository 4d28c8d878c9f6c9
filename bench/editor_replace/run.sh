#!/usr/bin/env bash
# Replace all on a large page, its undo and its redo, and Find across the
# page, at two sizes a factor of 10 apart (one match per line), beside the
# same replacement in Python (str.replace on the text).
#   bench/editor_replace/run.sh [SMALL_LINES] [LARGE_LINES]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/replace_bench" "${1:-10000}" "${2:-100000}"
