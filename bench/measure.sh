# Shared by the benchmarks that run MallowbrineEx against a server of
# tests/peers and report each run's time and peak memory. Source it once
# $work (a scratch folder, with a data folder in $work/data) and $ex (the
# program) are set; the server is stopped by its PID, never by name.
#   start WORD PROGRAM ARGS...      runs a server in the background and sets
#                                   $port once it prints "WORD PORT"
#   stop_server                     stops the server started last
#   measure LABEL SCRIPT PATTERN    runs SCRIPT in console mode and prints one
#                                   line: LABEL, the time, the peak resident
#                                   memory and the output lines PATTERN finds

server_pid=""

start() {
  local word=$1
  shift
  "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 200); do
    port=$(sed -n "s/^$word \([0-9]*\)$/\1/p" "$work/server.log")
    [ -n "$port" ] && return
    sleep 0.05
  done
  echo "the server did not start:" >&2; cat "$work/server.log" >&2; exit 1
}

stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}

measure() {
  local t0 t1 rss
  t0=$(date +%s.%N)
  MALLOWBRINE_HEADLESS=1 MALLOWBRINE_DATA_DIR="$work/data" /usr/bin/time -f '%M' -o "$work/rss" \
    "$ex" "$2" >"$work/out.log" 2>&1 || true
  t1=$(date +%s.%N)
  rss=$(tail -1 "$work/rss")
  printf '%-28s %8.2f s %8d MiB   %s\n' "$1" "$(echo "$t1 - $t0" | bc)" $((rss / 1024)) \
    "$(grep -E "$3" "$work/out.log" | tr '\n' ' ' | cut -c1-90)"
}
