#!/usr/bin/env bash
# What one listing costs MallowbrineEx: ListDir of a folder of N entries from
# an FTP server (LIST lines) and a WebDAV server (a multistatus with every
# property of each file), at sizes a factor of 10 apart, and a server that
# lists far more than one listing may hold. Each line gives the time and the
# peak resident memory of the whole run (process start included) and what
# the script logged: the cost must grow with the size, no faster, and the
# oversized listing must stop at the bound instead of growing with it.
#   bench/listing/run.sh [SMALL] [OVERSIZED]   (defaults 100000, 6200000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
small=${1:-100000}
oversized=${2:-6200000}
ex="$build/bin/MallowbrineEx"
[ -x "$ex" ] || { echo "build MallowbrineEx first (make)" >&2; exit 1; }

work=$(mktemp -d /tmp/mb-listing-bench.XXXXXX)
. "$root/bench/measure.sh"
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/root" "$work/data"
listed='^listed |refused'

script() { # FILE CLASS SETUP -> a script that opens, lists "/" and logs the count
  cat >"$1" <<PAS
var c: $2; d: TDirList;
begin
  c := $2.Create; $3
  if c.Open then begin
    d := TDirList.Create;
    c.ListDir('/', d); Log('listed ' + IntToStr(d.Count));
    d.Free; c.Close;
  end;
  c.Free;
end.
PAS
}

printf '%-28s %10s %12s   %s\n' "listing" "time" "peak RSS" "result"
for n in "$small" $((small * 10)) "$oversized"; do
  start ready /usr/bin/python3 "$root/tests/peers/ftp_peer.py" --root "$work/root" --no-mlst --many-entries "$n"
  script "$work/ftp.qlavpas" TFTPSClient \
    "c.ServerPort := $port; c.Username := 'tester'; c.Password := 'secret'; c.PassiveMode := True;"
  measure "FTP LIST, $n" "$work/ftp.qlavpas" "$listed"
  stop_server
done
for n in "$small" $((small * 10)) "$oversized"; do
  start ready /usr/bin/python3 "$root/tests/peers/dav_listing_peer.py" --entries "$n" --props
  script "$work/dav.qlavpas" TWebDAVClient "c.ServerURL := 'http://127.0.0.1:$port/dav';"
  measure "WebDAV PROPFIND, $n" "$work/dav.qlavpas" "$listed"
  stop_server
done
# The size query an upload makes (feaSkip): only the first resource of the
# answer counts, so its peak must not grow with what the server lists.
for n in "$small" $((small * 10)) "$oversized"; do
  start ready /usr/bin/python3 "$root/tests/peers/dav_listing_peer.py" --entries "$n"
  echo x >"$work/one.txt"
  cat >"$work/size.qlavpas" <<PAS
var c: TWebDAVClient;
begin
  c := TWebDAVClient.Create; c.ServerURL := 'http://127.0.0.1:$port/dav';
  if c.Open then begin c.Upload('$work/one.txt', '/', False, feaSkip); c.Close; end;
  c.Free;
end.
PAS
  measure "WebDAV size query, $n" "$work/size.qlavpas" "$listed"
  stop_server
done
