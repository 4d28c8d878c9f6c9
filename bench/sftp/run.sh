#!/usr/bin/env bash
# SFTP throughput over loopback against one sshd: one 1 GiB file and 2,000
# files of 4 KiB, up and down, our client beside OpenSSH's `sftp -b`.
# Uses MallowbrineEx when it can run scripts, else the stand-in driver over
# TSFTPClient (build/bench/sftp/sftp_bench_driver). Prints a table of times and ratios.
#   bench/sftp/run.sh [BIG_MIB] [SMALL_COUNT]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
big_mib=${1:-1024}
small_count=${2:-2000}
work=$(mktemp -d /tmp/mb-sftp-bench.XXXXXX)
sshd_pid=""
cleanup() {
  if [ -n "$sshd_pid" ]; then kill "$sshd_pid" 2>/dev/null || true; wait "$sshd_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
bash "$root/tests/peers/sshd-peer.sh" "$work/sshd" "$port" >"$work/sshd.log" 2>&1 &
sshd_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done
user=$(id -un)
key="$work/sshd/client_ed25519"
hostpub="$work/sshd/host_ed25519.pub"

mkdir -p "$work/src/small" "$work/remote" "$work/local"
head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/src/big.bin"
for i in $(seq "$small_count"); do head -c 4096 /dev/urandom >"$work/src/small/f$i.dat"; done

ex="$build/bin/MallowbrineEx"
driver="$build/bin/sftp_bench_driver"
ours() { # up|down LOCAL REMOTE -> seconds
  if [ -x "$ex" ] && [ -n "${MB_BENCH_USE_EX:-}" ]; then
    local script="$work/bench.qlavpas" op=Upload
    [ "$1" = down ] && op=Download
    cat >"$script" <<PAS
var c: TSFTPClient;
begin
  c := TSFTPClient.Create;
  c.ServerPort := $port;
  c.Username := '$user';
  c.AddPK('$key');
  if c.Open then begin c.$op('$2', '$3', True, feaOverwrite); c.Close; end;
  c.Free;
end.
PAS
    local t0 t1
    t0=$(date +%s.%N)
    MALLOWBRINE_HEADLESS=1 MALLOWBRINE_DATA_DIR="$work/data" "$ex" "$script" >/dev/null
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc
  else
    "$driver" "$port" "$user" "$key" "$hostpub" "$work/data" "$1" "$2" "$3" | tail -1
  fi
}
openssh() { # batch file -> seconds
  local t0 t1
  t0=$(date +%s.%N)
  sftp -q -b "$1" -i "$key" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -P "$port" \
    "$user@127.0.0.1" >/dev/null
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc
}
row() { printf '%-34s %10s %10s %8s\n' "$1" "$2" "$3" "$(echo "scale=2; $3 / $2" | bc)"; }

rm -rf "$work/remote"/* "$work/local"/*
o_up_big=$(ours up "$work/src/big.bin" "$work/remote/ours")
o_down_big=$(ours down "$work/remote/ours/big.bin" "$work/local/ours")
printf 'put %s %s/remote/big.bin\n' "$work/src/big.bin" "$work" >"$work/b1"
printf 'get %s/remote/big.bin %s/local/big.bin\n' "$work" "$work" >"$work/b2"
s_up_big=$(openssh "$work/b1")
s_down_big=$(openssh "$work/b2")
cmp -s "$work/src/big.bin" "$work/local/ours/big.bin" || echo "WARNING: our download differs"

o_up_small=$(ours up "$work/src/small/*" "$work/remote/ours-small")
o_down_small=$(ours down "$work/remote/ours-small/*" "$work/local/ours-small")
mkdir -p "$work/remote/ssh-small" "$work/local/ssh-small"
printf 'put %s/src/small/* %s/remote/ssh-small/\n' "$work" "$work" >"$work/b3"
printf 'get %s/remote/ssh-small/* %s/local/ssh-small/\n' "$work" "$work" >"$work/b4"
s_up_small=$(openssh "$work/b3")
s_down_small=$(openssh "$work/b4")

echo "client: $([ -x "$ex" ] && [ -n "${MB_BENCH_USE_EX:-}" ] && echo MallowbrineEx || echo 'stand-in driver over TSFTPClient')"
printf '%-34s %10s %10s %8s\n' "transfer" "ours (s)" "sftp (s)" "sftp/ours"
row "upload ${big_mib} MiB file" "$o_up_big" "$s_up_big"
row "download ${big_mib} MiB file" "$o_down_big" "$s_down_big"
row "upload ${small_count} x 4 KiB" "$o_up_small" "$s_up_small"
row "download ${small_count} x 4 KiB" "$o_down_small" "$s_down_small"
