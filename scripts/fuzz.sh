#!/usr/bin/env bash
# Runs the fuzz targets of a libFuzzer build, each for a number of seconds over
# its committed corpus, at most JOBS at once, and prints one line per target.
#   scripts/fuzz.sh BUILD_DIR SECONDS JOBS [TARGET...]
# New inputs go to BUILD_DIR/fuzz/<target>/corpus (the committed seeds under
# tests/fuzz/corpus/ are only read), crashes to BUILD_DIR/fuzz/<target>/ and
# the fuzzer's output to BUILD_DIR/fuzz/<target>.log. A target with a
# dictionary in BUILD_DIR/fuzz-dictionaries/<target>.dict gets it. Exit 1
# when a target crashed or leaked.
set -uo pipefail

build=${1:?build folder}
seconds=${2:-60}
jobs=${3:-2}
shift 3 || shift $#
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=$root/tests/fuzz/corpus
bin=$(cd "$build/bin" && pwd)
dicts=$(cd "$build" && pwd)/fuzz-dictionaries
# Absolute: some targets change their current folder when they start.
mkdir -p "$build/fuzz"
out=$(cd "$build/fuzz" && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/bin/fuzz_*; do
    targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

run_one() {
  local t=$1 exe=$bin/fuzz_$1 dir=$out/$1 dict=()
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*
  # The dictionaries the build wrote from the engine's tables (script targets).
  if [ -f "$dicts/$t.dict" ]; then
    dict=(-dict="$dicts/$t.dict")
  fi
  # -timeout: one input that runs longer is reported; -rss_limit_mb: the
  # machine is shared.
  "$exe" "$dir/corpus" "$seeds/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
    -artifact_prefix="$dir/" -print_final_stats=1 >"$out/$t.log" 2>&1
  echo $? >"$dir/exit"
}

mkdir -p "$out"
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/bin/fuzz_$t" ]; then
    echo "no fuzz target $t in $build" >&2
    exit 2
  fi
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=0
printf '%-22s %14s %8s %8s %7s  %s\n' target executions cov ft corpus result
for t in "${targets[@]}"; do
  log=$out/$t.log dir=$out/$t
  if grep -q '^SKIPPED:' "$log"; then
    printf '%-22s %14s %8s %8s %7s  %s\n' "$t" - - - - "$(grep -m1 '^SKIPPED:' "$log")"
    continue
  fi
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  last=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' | tail -1)
  cov=$(echo "$last" | awk '{print $2}')
  ft=$(echo "$last" | awk '{print $4}')
  corp=$(echo "$last" | awk '{print $6}')
  artifacts=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  result=ok
  if [ "$artifacts" -gt 0 ] || [ "$(cat "$dir/exit" 2>/dev/null)" != 0 ]; then
    result="FAILED ($artifacts artifact(s), see $log)"
    failed=1
  fi
  printf '%-22s %14s %8s %8s %7s  %s\n' "$t" "${execs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "$result"
done
exit $failed
