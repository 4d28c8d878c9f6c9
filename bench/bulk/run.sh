#!/usr/bin/env bash
# Bulk work of scripts (data set fill, controls on a form, on a form that is
# on screen, memo lines, the log window, long lines in it) at two sizes a
# factor of 10 apart, with Python or the console beside it. bench/ini/run.sh
# has the ini row (TMemIniFile against configparser).
#
#   bench/bulk/run.sh [runs]                 every row, best of runs (3)
#   ROWS="dataset controls" bench/bulk/run.sh  some rows (dataset, texts,
#                                            controls, shown, log, long)
#   BUILD_DIR=/path/to/build DIVIDE=10 bench/bulk/run.sh
#                                            another build (an older one, say),
#                                            every size divided by 10
#
# The shown, log and long rows open windows: on $DISPLAY when it is set, else
# on an Xvfb the bench starts and stops by its PID.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -x "$build/bin/MallowbrineEx" ] || { echo "build first: $build/bin/MallowbrineEx is missing" >&2; exit 1; }
python3 "$root/bench/bulk/bulk.py" "$build/bin/MallowbrineEx" "$@"
