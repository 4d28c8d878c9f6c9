#!/usr/bin/env bash
# WebDAV uploads over loopback to one nginx (tests/peers/nginx-dav-peer.sh):
# one large file, and a loop of many 4 KiB uploads, MallowbrineEx running a
# PascalScript beside curl (-T for the large file; -K with one upload per
# file for the loop, one connection). Each side's time includes its process
# start. Every measurement runs RUNS times; the table shows the best time of
# each and the ratio curl/ours (above 1: ours is faster).
#   bench/webdav/run.sh [BIG_MIB] [SMALL_COUNT] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
big_mib=${1:-1024}
small_count=${2:-2000}
runs=${3:-3}
ex="$build/bin/MallowbrineEx"
[ -x "$ex" ] || { echo "build MallowbrineEx first (make)" >&2; exit 1; }

work=$(mktemp -d /tmp/mb-webdav-bench.XXXXXX)
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
port=$(free_port)
tls_port=$(free_port)
bash "$root/tests/peers/nginx-dav-peer.sh" "$work/nginx" "$port" "$tls_port" "$work/root" >"$work/nginx.log" 2>&1 &
nginx_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done
base="http://127.0.0.1:$port/dav"

mkdir -p "$work/src/small"
head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/src/big.bin"
for i in $(seq "$small_count"); do head -c 4096 /dev/urandom >"$work/src/small/f$i.dat"; done

now() { date +%s.%N; }

ours() { # script body -> seconds
  cat >"$work/bench.qlavpas" <<PAS
var c: TWebDAVClient; i: integer;
begin
  c := TWebDAVClient.Create;
  c.ServerURL := '$base';
  c.Username := 'tester';
  c.Password := 'secret';
  if c.Open then begin $1; c.Close; end;
  c.Free;
end.
PAS
  local t0 t1
  t0=$(now)
  MALLOWBRINE_HEADLESS=1 MALLOWBRINE_DATA_DIR="$work/data" "$ex" "$work/bench.qlavpas" >"$work/ours.log" 2>&1
  t1=$(now)
  if grep -q '^WebDAV Error\|^Could not connect\|^Runtime error' "$work/ours.log"; then
    echo "MallowbrineEx failed:" >&2; cat "$work/ours.log" >&2; exit 1
  fi
  echo "$t1 - $t0" | bc
}

curled() { # curl arguments -> seconds
  local t0 t1
  t0=$(now)
  curl -sS --fail -u tester:secret -o /dev/null "$@"
  t1=$(now)
  echo "$t1 - $t0" | bc
}

best() { printf '%s\n' "$@" | sort -g | head -1; }
# Each run starts with the files of the one before written out, so that none
# pays for another's (a deleted 1 GiB upload may still be on its way to the disk).
fresh() { rm -rf "$work/root/big" "$work/root/small"; mkdir -p "$work/root/big" "$work/root/small"; sync; }
same() { # the files that arrived are their sources
  cmp -s "$work/src/big.bin" "$work/root/big/big.bin" || { echo "big.bin differs" >&2; exit 1; }
  for i in 1 "$small_count"; do
    cmp -s "$work/src/small/f$i.dat" "$work/root/small/f$i.dat" || { echo "f$i.dat differs" >&2; exit 1; }
  done
}

: >"$work/small.curl"
for i in $(seq "$small_count"); do
  printf 'upload-file = "%s"\nurl = "%s"\n' "$work/src/small/f$i.dat" "$base/small/f$i.dat" >>"$work/small.curl"
done

ob=(); cb=(); os=(); cs=()
for _ in $(seq "$runs"); do
  fresh
  ob+=("$(ours "c.Upload('$work/src/big.bin', '/big', False, feaOverwrite)")")
  os+=("$(ours "for i := 1 to $small_count do c.Upload('$work/src/small/f' + IntToStr(i) + '.dat', '/small', False, feaOverwrite)")")
  same
  fresh
  cb+=("$(curled -T "$work/src/big.bin" "$base/big/big.bin")")
  cs+=("$(curled -K "$work/small.curl")")
  same
done

ratio() { echo "scale=2; $2 / $1" | bc; }
printf '| transfer | ours (s) | curl (s) | curl/ours |\n|---|---|---|---|\n'
b1=$(best "${ob[@]}"); b2=$(best "${cb[@]}")
printf '| upload %s MiB file | %.2f | %.2f | %s |\n' "$big_mib" "$b1" "$b2" "$(ratio "$b1" "$b2")"
b1=$(best "${os[@]}"); b2=$(best "${cs[@]}")
printf '| %s uploads of 4 KiB | %.2f | %.2f | %s |\n' "$small_count" "$b1" "$b2" "$(ratio "$b1" "$b2")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
