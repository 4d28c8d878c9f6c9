#!/usr/bin/env bash
# FTP and FTPS throughput over loopback against one ProFTPD (plain FTP and
# explicit TLS on the same server): one large file and many 4 KiB files, up
# and down, MallowbrineEx running a PascalScript beside lftp and curl (curl for
# the large file only: it starts once per file). Each side's time includes its
# process start, the TLS handshake and the login. Every measurement runs RUNS
# times; the table shows the best time of each (the machine may be shared) and
# the ratio of the faster other client to ours (1 or more: ours is as fast).
#   bench/ftp/run.sh [BIG_MIB] [SMALL_COUNT] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
big_mib=${1:-1024}
small_count=${2:-2000}
runs=${3:-3}
ex="$build/bin/MallowbrineEx"
[ -x "$ex" ] || { echo "build MallowbrineEx first (make)" >&2; exit 1; }
command -v lftp >/dev/null || { echo "lftp is missing (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d /tmp/mb-ftp-bench.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
srv="$work/srv"
mkdir -p "$srv/remote/small" "$work/src/small"
bash "$root/tests/peers/proftpd-peer.sh" "$work/conf" "$port" "$srv" optional >"$work/proftpd.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done

# The server's certificate is trusted the way the README tells a user to.
md5=$(openssl x509 -in "$work/conf/cert.pem" -outform DER | md5sum | cut -d' ' -f1)
mkdir -p "$work/data/FTPSSrvCerts"
openssl pkcs12 -export -nokeys -in "$work/conf/cert.pem" -passout pass: \
  -out "$work/data/FTPSSrvCerts/127.0.0.1.$md5.pfx"

head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/src/big.bin"
for i in $(seq "$small_count"); do head -c 4096 /dev/urandom >"$work/src/small/f$i.dat"; done
cp "$work/src/big.bin" "$srv/remote/big.bin"
cp "$work/src/small/"* "$srv/remote/small/"

now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc; }

ours() { # tls up|down SOURCE TARGET -> seconds
  local op=Upload tls=""
  [ "$2" = down ] && op=Download
  [ "$1" = tls ] && tls="c.UseFTPS := True;"
  cat >"$work/bench.qlavpas" <<PAS
var c: TFTPSClient;
begin
  c := TFTPSClient.Create;
  c.ServerPort := $port; c.Username := 'tester'; c.Password := 'secret';
  c.PassiveMode := True; $tls
  if c.Open then begin c.$op('$3', '$4', True, feaOverwrite); c.Close; end;
  c.Free;
end.
PAS
  local t0; t0=$(now)
  MALLOWBRINE_HEADLESS=1 MALLOWBRINE_DATA_DIR="$work/data" "$ex" "$work/bench.qlavpas" >"$work/ours.log" 2>&1
  local took; took=$(since "$t0")
  # A run that did not move its files does not count.
  if ! grep -q "file(s) ${op,,}ed: " "$work/ours.log" || grep -q '^Error \|^Could not connect' "$work/ours.log"; then
    echo "MallowbrineEx failed:" >&2; cat "$work/ours.log" >&2; exit 1
  fi
  echo "$took"
}

lftp_run() { # tls commands -> seconds
  local settings="set ftp:ssl-allow no;"
  [ "$1" = tls ] && settings="set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:verify-certificate no;"
  local t0; t0=$(now)
  lftp -u tester,secret -e "$settings set xfer:clobber on; set cmd:fail-exit true; $2; bye" \
    "ftp://127.0.0.1:$port" >/dev/null 2>"$work/lftp.log" || { echo "lftp failed:" >&2; cat "$work/lftp.log" >&2; exit 1; }
  since "$t0"
}

curl_run() { # tls curl-args... -> seconds
  local tls=$1; shift
  local extra=()
  [ "$tls" = tls ] && extra=(--ssl-reqd -k)
  local t0; t0=$(now)
  curl -s -S -u tester:secret "${extra[@]}" "$@" || { echo "curl failed" >&2; exit 1; }
  since "$t0"
}

best() { printf '%s\n' "$@" | sort -g | head -1; }

# name tls ours-args -- lftp-commands -- [curl-args]
measure() {
  local name=$1 tls=$2; shift 2
  local oa=() la="" ca=()
  while [ "$1" != -- ]; do oa+=("$1"); shift; done; shift
  la=$1; shift; shift
  ca=("$@")
  local o=() l=() c=()
  # Each run starts with the files of the one before written out, so that
  # none pays for another's (a deleted 1 GiB upload may still be on its way
  # to the disk), and with ProFTPD ready to greet: once a session has ended
  # its daemon naps for 0.2 s before it accepts the next connection, and a
  # client that came in that nap would wait up to 0.3 s for its greeting.
  fresh() {
    rm -rf "$srv/t" "$work/t" && mkdir -p "$srv/t" "$work/t" && sync
    while pgrep -P "$server_pid" >/dev/null; do sleep 0.05; done
    sleep 0.3
  }
  for _ in $(seq "$runs"); do
    fresh
    o+=("$(ours "$tls" "${oa[@]}")")
    fresh
    l+=("$(lftp_run "$tls" "$la")")
    if [ ${#ca[@]} -gt 0 ]; then
      fresh
      c+=("$(curl_run "$tls" "${ca[@]}")")
    fi
  done
  local bo bl bc faster
  bo=$(best "${o[@]}"); bl=$(best "${l[@]}"); bc="-"; faster=$bl
  if [ ${#c[@]} -gt 0 ]; then
    bc=$(best "${c[@]}")
    faster=$(best "$bl" "$bc")
  fi
  [ "$bc" != - ] && bc=$(printf '%.2f' "$bc")
  printf '| %-26s | %8.2f | %8.2f | %8s | %6.2f |\n' "$name" "$bo" "$bl" "$bc" "$(echo "scale=4; $faster / $bo" | bc)"
}

url="ftp://127.0.0.1:$port"
echo "client: MallowbrineEx (PascalScript, console mode); best of $runs runs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| transfer                   | ours (s) | lftp (s) | curl (s) | faster/ours |"
echo "|---|---|---|---|---|"
for tls in plain tls; do
  label="FTP"; [ "$tls" = tls ] && label="FTPS"
  measure "$label up ${big_mib} MiB" "$tls" up "$work/src/big.bin" /t -- \
    "put $work/src/big.bin -o /t/big.bin" -- -T "$work/src/big.bin" "$url/t/"
  measure "$label down ${big_mib} MiB" "$tls" down /remote/big.bin "$work/t" -- \
    "get /remote/big.bin -o $work/t/big.bin" -- -o "$work/t/big.bin" "$url/remote/big.bin"
  cmp -s "$work/src/big.bin" "$work/t/big.bin" || echo "WARNING: a download differs" >&2
  measure "$label up ${small_count} x 4 KiB" "$tls" up "$work/src/small/*" /t -- \
    "mput -O /t $work/src/small/*" --
  measure "$label down ${small_count} x 4 KiB" "$tls" down "/remote/small/*" "$work/t" -- \
    "mget -O $work/t /remote/small/*" --
  diff -rq "$work/src/small" "$work/t" >/dev/null || echo "WARNING: small downloads differ" >&2
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
