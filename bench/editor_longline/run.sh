#!/usr/bin/env bash
# Typing at the end of one long comment line (`begin`, the line, `end.`) at two
# lengths a factor of 10 apart: the time from a key to its letter drawn, the
# CPU the editor takes at rest with the caret there, and Ctrl+Shift+Space
# (the parameter hint, which reads the line left of the caret) on it.
#   bench/editor_longline/run.sh [SHORT] [LONG] [KEYS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/longline_bench" "${1:-100000}" "${2:-1000000}" "${3:-20}"
