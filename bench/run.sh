#!/usr/bin/env bash
# Runs every benchmark folder's run.sh in turn.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for script in "$here"/*/run.sh; do
  echo "== $(basename "$(dirname "$script")")"
  bash "$script"
done
