#!/usr/bin/env bash
# SFTP throughput over loopback against one sshd: one large file and many
# 4 KiB files, up and down, MallowbrineEx running a PascalScript beside
# OpenSSH's `sftp -b`. Each side's time includes its process start, the SSH
# handshake and the login. Every measurement runs RUNS times; the table shows
# the best time of each (the machine may be shared) and the ratio sftp/ours
# (above 1: ours is faster).
#   bench/sftp/run.sh [BIG_MIB] [SMALL_COUNT] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
big_mib=${1:-1024}
small_count=${2:-2000}
runs=${3:-3}
ex="$build/bin/MallowbrineEx"
[ -x "$ex" ] || { echo "build MallowbrineEx first (make)" >&2; exit 1; }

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

# The server's key is trusted the way a user trusts it: a file named after the
# address, the port and the key's MD5 fingerprint.
md5=$(ssh-keygen -l -E md5 -f "$hostpub" | sed 's/.*MD5:\([0-9a-f:]*\).*/\1/' | tr -d :)
mkdir -p "$work/data/SSHSrvKeys"
cp "$hostpub" "$work/data/SSHSrvKeys/127.0.0.1_${port}.${md5}.srvkey"

mkdir -p "$work/src/small"
head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/src/big.bin"
for i in $(seq "$small_count"); do head -c 4096 /dev/urandom >"$work/src/small/f$i.dat"; done

now() { date +%s.%N; }

ours() { # up|down SOURCE TARGET -> seconds
  local op=Upload
  [ "$1" = down ] && op=Download
  cat >"$work/bench.qlavpas" <<PAS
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
  t0=$(now)
  MALLOWBRINE_HEADLESS=1 MALLOWBRINE_DATA_DIR="$work/data" "$ex" "$work/bench.qlavpas" >"$work/ours.log" 2>&1
  t1=$(now)
  # A run that did not move its files does not count.
  if ! grep -q "file(s) ${op,,}ed: " "$work/ours.log" || grep -q '^Error \|^Could not connect' "$work/ours.log"; then
    echo "MallowbrineEx failed:" >&2; cat "$work/ours.log" >&2; exit 1
  fi
  echo "$t1 - $t0" | bc
}

openssh() { # batch file -> seconds
  local t0 t1
  t0=$(now)
  sftp -q -b "$1" -i "$key" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -P "$port" \
    "$user@127.0.0.1" >/dev/null
  t1=$(now)
  echo "$t1 - $t0" | bc
}

best() { printf '%s\n' "$@" | sort -g | head -1; }

# One measurement RUNS times, each into an emptied target: best "ours" and "sftp" times.
measure() { # name ours-args... -- batch-file target-to-empty...
  local name=$1; shift
  local o=() s=()
  for _ in $(seq "$runs"); do
    rm -rf "$work/t" && mkdir -p "$work/t/ssh"
    o+=("$(ours "$@")")
    s+=("$(openssh "$work/batch")")
  done
  printf '%-30s %10.2f %10.2f %8.2f\n' "$name" "$(best "${o[@]}")" "$(best "${s[@]}")" \
    "$(echo "scale=4; $(best "${s[@]}") / $(best "${o[@]}")" | bc)"
}

verify() { # expected-folder actual-folder
  diff -rq "$1" "$2" >/dev/null || { echo "WARNING: $2 differs from $1" >&2; }
}

echo "client: MallowbrineEx (PascalScript, console mode); best of $runs runs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %10s %10s %8s\n' "transfer" "ours (s)" "sftp (s)" "sftp/ours"

# Downloads read from a remote copy that stays in place.
mkdir -p "$work/remote/small"
cp "$work/src/big.bin" "$work/remote/big.bin"
cp "$work/src/small/"* "$work/remote/small/"

printf 'put %s %s/t/ssh/big.bin\n' "$work/src/big.bin" "$work" >"$work/batch"
measure "upload ${big_mib} MiB file" up "$work/src/big.bin" "$work/t/ours"
cmp -s "$work/src/big.bin" "$work/t/ours/big.bin" || echo "WARNING: our upload differs" >&2

printf 'get %s/remote/big.bin %s/t/ssh/big.bin\n' "$work" "$work" >"$work/batch"
measure "download ${big_mib} MiB file" down "$work/remote/big.bin" "$work/t/ours"
cmp -s "$work/src/big.bin" "$work/t/ours/big.bin" || echo "WARNING: our download differs" >&2

printf 'put %s/src/small/* %s/t/ssh/\n' "$work" "$work" >"$work/batch"
measure "upload ${small_count} x 4 KiB" up "$work/src/small/*" "$work/t/ours"
verify "$work/src/small" "$work/t/ours"

printf 'get %s/remote/small/* %s/t/ssh/\n' "$work" "$work" >"$work/batch"
measure "download ${small_count} x 4 KiB" down "$work/remote/small/*" "$work/t/ours"
verify "$work/src/small" "$work/t/ours"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
