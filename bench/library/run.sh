#!/usr/bin/env bash
# Directory-list rendering, whole-file copy and text reading, wildcard matching.
#   bench/library/run.sh [extra Google Benchmark flags]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
"$build/bin/library_bench" "$@"
