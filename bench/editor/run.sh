#!/usr/bin/env bash
# The editor on a 100,000-line script: GUI-thread time per keystroke while
# the keyword scanner works, the scan's time on its thread, and the time from
# Ctrl+Space / Ctrl+Shift+Space to the pop-up or hint on screen.
#   bench/editor/run.sh [lines]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/editor_bench" "$@"
