#!/usr/bin/env bash
# What a recursive walk costs MallowbrineEx in memory: a remote tree in which
# every folder lists ENTRIES files and one subfolder, SHALLOW and DEEP levels
# deep (nothing of it on disk), walked by a recursive Download, DeleteFiles
# and Upload whose masks take no file, so that the walk is all they do: over
# FTP (MLSD) and SFTP. Each line gives the time and the peak resident memory
# of the whole run (process start included) and what the script logged. The
# peak must stay about one listing's, whatever the depth: a walk that kept
# the listings of the folders above the one it lists grows with depth times
# listing.
#   bench/walk/run.sh [ENTRIES] [SHALLOW] [DEEP]   (defaults 500000, 1, 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
entries=${1:-500000}
shallow=${2:-1}
deep=${3:-10}
ex="$build/bin/MallowbrineEx"
[ -x "$ex" ] || { echo "build MallowbrineEx first (make)" >&2; exit 1; }

work=$(mktemp -d /tmp/mb-walk-bench.XXXXXX)
. "$root/bench/measure.sh"
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/root" "$work/data/SSHSrvKeys"
result='file\(s\)|Error|refused|deep'

script() { # FILE CLASS SETUP BODY
  cat >"$1" <<PAS
var c: $2;
begin
  c := $2.Create; $3
  if c.Open then begin $4; c.Close; end;
  c.Free;
end.
PAS
}

# The SFTP server's key, trusted the way the README tells a user to.
ssh-keygen -q -t ed25519 -N '' -f "$work/host_ed25519"
md5=$(ssh-keygen -l -E md5 -f "$work/host_ed25519.pub" | awk '{print $2}' | sed 's/^MD5://; s/://g')

printf '%-28s %10s %12s   %s\n' "walk" "time" "peak RSS" "result"
for depth in "$shallow" "$deep"; do
  # The upload's source: the same folders, empty.
  rm -rf "$work/up" && mkdir -p "$work/up/$(printf 'd/%.0s' $(seq "$depth"))"
  start ready /usr/bin/python3 "$root/tests/peers/ftp_peer.py" --root "$work/root" \
    --endless-dir d --endless-depth "$depth" --many-entries "$entries"
  ftp="c.ServerPort := $port; c.Username := 'tester'; c.Password := 'secret'; c.PassiveMode := True;"
  script "$work/ftp_down.qlavpas" TFTPSClient "$ftp" "c.Download('/d/*.none', '$work/down', True)"
  script "$work/ftp_del.qlavpas" TFTPSClient "$ftp" "c.DeleteFiles('/d', '*.none', True)"
  script "$work/ftp_up.qlavpas" TFTPSClient "$ftp" "c.Upload('$work/up/*.none', '/d', True)"
  measure "FTP download, depth $depth" "$work/ftp_down.qlavpas" "$result"
  measure "FTP delete, depth $depth" "$work/ftp_del.qlavpas" "$result"
  measure "FTP upload, depth $depth" "$work/ftp_up.qlavpas" "$result"
  stop_server
  start READY /usr/bin/python3 "$root/tests/peers/sftp_peer.py" --root "$work/root" \
    --host-key "$work/host_ed25519" --password secret \
    --endless-dir d --endless-depth "$depth" --many-entries "$entries"
  printf '%s\r\n' "$(cut -d' ' -f1,2 "$work/host_ed25519.pub")" \
    >"$work/data/SSHSrvKeys/127.0.0.1_$port.$md5.srvkey"
  sftp="c.ServerPort := $port; c.Username := 'tester'; c.Password := 'secret';"
  script "$work/sftp_down.qlavpas" TSFTPClient "$sftp" "c.Download('/d/*.none', '$work/down', True)"
  script "$work/sftp_del.qlavpas" TSFTPClient "$sftp" "c.DeleteFiles('/d', '*.none', True)"
  measure "SFTP download, depth $depth" "$work/sftp_down.qlavpas" "$result"
  measure "SFTP delete, depth $depth" "$work/sftp_del.qlavpas" "$result"
  stop_server
done
