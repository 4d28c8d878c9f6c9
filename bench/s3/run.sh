#!/usr/bin/env bash
# S3 over loopback: s3rver behind the signature gate of the tests
# (tests/peers/s3_gate.py), MallowbrineEx running a PascalScript beside the
# AWS command line (installed here from Debian's awscli when missing):
# OpenBucket of a bucket of KEYS objects against `aws s3api
# list-objects-v2`, and DeleteDir with ForceDelete of a folder of DELETES
# objects against `aws s3 rm --recursive`. Each side's time includes its
# process start. Every measurement runs RUNS times; the table shows the best
# time of each and the ratio aws/ours (above 1: ours is faster).
#   bench/s3/run.sh [KEYS] [DELETES] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
keys=${1:-10000}
deletes=${2:-2000}
runs=${3:-3}
ex="$build/bin/MallowbrineEx"
[ -x "$ex" ] || { echo "build MallowbrineEx first (make)" >&2; exit 1; }
if [ ! -x /usr/bin/aws ]; then
  echo "Installing: awscli"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends awscli >/dev/null
fi
aws=/usr/bin/aws

work=$(mktemp -d /tmp/mb-s3-bench.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
upstream=$(free_port)
gate=$(free_port)
NODE_OPTIONS=--openssl-legacy-provider s3rver -d "$work/data" -a 127.0.0.1 -p "$upstream" --no-vhost-buckets \
  --silent >"$work/s3rver.log" 2>&1 &
pids+=($!)
python3 "$root/tests/peers/s3_gate.py" --port "$gate" --upstream "$upstream" >"$work/gate.log" 2>&1 &
pids+=($!)
for p in "$upstream" "$gate"; do
  for _ in $(seq 200); do (exec 3<>/dev/tcp/127.0.0.1/"$p") 2>/dev/null && break; sleep 0.1; done
done
endpoint="http://127.0.0.1:$gate"
export AWS_ACCESS_KEY_ID=S3RVER AWS_SECRET_ACCESS_KEY=S3RVER AWS_DEFAULT_REGION=us-east-1 AWS_PAGER=""
export AWS_CONFIG_FILE="$work/aws-config" AWS_SHARED_CREDENTIALS_FILE="$work/aws-credentials"

fill() { # bucket count prefix
  seq -f "$3k%05g" 1 "$2" | { [ -n "$3" ] && echo "$3"; cat; } |
    python3 "$root/tests/peers/s3_fill.py" --endpoint "http://127.0.0.1:$upstream" --bucket "$1" >/dev/null
}
fill listed "$keys" ""

now() { date +%s.%N; }

ours() { # script body -> seconds
  cat >"$work/bench.qlavpas" <<PAS
var c: TS3Client;
begin
  c := TS3Client.Create;
  c.KeyID := 'S3RVER';
  c.AccessKey := 'S3RVER';
  if c.Open then begin $1; c.Close; end;
  c.Free;
end.
PAS
  local t0 t1
  t0=$(now)
  MALLOWBRINE_HEADLESS=1 MALLOWBRINE_DATA_DIR="$work/mb" MALLOWBRINE_S3_ENDPOINT="$endpoint" \
    "$ex" "$work/bench.qlavpas" >"$work/ours.log" 2>&1
  t1=$(now)
  if grep -q '^Could not\|^Failed\|^Runtime error' "$work/ours.log"; then
    echo "MallowbrineEx failed:" >&2; cat "$work/ours.log" >&2; exit 1
  fi
  echo "$t1 - $t0" | bc
}

timed() { # command... -> seconds
  local t0 t1
  t0=$(now)
  "$@" >/dev/null
  t1=$(now)
  echo "$t1 - $t0" | bc
}

count() { # bucket prefix -> number of keys there now
  $aws s3api list-objects-v2 --endpoint-url "$endpoint" --bucket "$1" --prefix "$2" \
    --query 'length(Contents || `[]`)' --output text
}

best() { printf '%s\n' "$@" | sort -g | head -1; }

ol=(); al=(); od=(); ad=()
for _ in $(seq "$runs"); do
  ol+=("$(ours "c.OpenBucket('listed')")")
  grep -q "^Bucket listed opened successfully" "$work/ours.log" || { cat "$work/ours.log" >&2; exit 1; }
  al+=("$(timed $aws s3api list-objects-v2 --endpoint-url "$endpoint" --bucket listed --output json)")
  fill deletes "$deletes" "del/"
  od+=("$(ours "c.OpenBucket('deletes'); c.DeleteDir('del', True)")")
  [ "$(count deletes del/)" = 0 ] || { echo "DeleteDir left keys" >&2; exit 1; }
  fill deletes "$deletes" "del/"
  ad+=("$(timed $aws s3 rm --recursive --endpoint-url "$endpoint" s3://deletes/del/)")
  [ "$(count deletes del/)" = 0 ] || { echo "aws s3 rm left keys" >&2; exit 1; }
done
if grep -q refused "$work/gate.log"; then echo "the gate refused requests:" >&2; cat "$work/gate.log" >&2; exit 1; fi

ratio() { echo "scale=2; $2 / $1" | bc; }
printf '| operation | ours (s) | aws (s) | aws/ours |\n|---|---|---|---|\n'
b1=$(best "${ol[@]}"); b2=$(best "${al[@]}")
printf '| OpenBucket / list-objects-v2, %s keys | %.2f | %.2f | %s |\n' "$keys" "$b1" "$b2" "$(ratio "$b1" "$b2")"
b1=$(best "${od[@]}"); b2=$(best "${ad[@]}")
printf '| DeleteDir ForceDelete / s3 rm --recursive, %s keys | %.2f | %.2f | %s |\n' "$deletes" "$b1" "$b2" \
  "$(ratio "$b1" "$b2")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
