#!/usr/bin/env bash
# Screenshots of the programs as a person sees them, on an X display of their
# own: the editor with a PascalScript and a BasicScript page in a light and a
# dark style, its profile manager, test-case builder and template wizard, and MallowbrineEx's log window with its server-key question and
# during an SFTP upload to an sshd on 127.0.0.1. Not a test: look at the
# pictures.
#   tests/look/screenshots.sh [BUILD_DIR] [OUT_DIR]
# Needs Xvfb, xdotool and ImageMagick's import; openbox frames the windows
# when it is installed, qt6ct gives the dark style (without it the dark
# pictures are skipped). Everything it starts it stops by PID.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(mkdir -p "${2:-$build/screenshots}" && cd "${2:-$build/screenshots}" && pwd)
work=$(mktemp -d)
pids=()

stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

# A display of our own: Xvfb writes the number it took to the pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x860x24 -nolisten tcp 2>"$work/xvfb.log")
xvfb=$!
pids+=("$xvfb")
read -r -t 15 number <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
if command -v openbox >/dev/null; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
fi

shot() { sleep "${2:-1.5}"; import -window root "$out/$1.png"; echo "$out/$1.png"; }

cat >"$work/job.qlavpas" <<'EOF'
// Uploads the day's reports
var
  Client: TSFTPClient;
  Count: Integer;
begin
  Client := TSFTPClient.Create;
  Client.ServerAddr := 'files.example';
  Count := 42;
  Log('Uploaded ' + IntToStr(Count) + ' files');
  Client.Free;
end.
EOF
cat >"$work/job.qlavbas" <<'EOF'
' Uploads the day's reports
Dim Client, Count
Client = TSFTPClient.Create
Client.ServerAddr = "files.example"
Count = 42
If Count > 10 Then
  Log("Uploaded " & IntToStr(Count) & " files")
End If
Client.Free
EOF

mkdir -p "$work/light" "$work/dark/qt6ct" "$work/data"
cat >"$work/dark/qt6ct/qt6ct.conf" <<'EOF'
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
EOF

# The editor with both pages, the one named last in front.
editor() {
  local picture=$1 front=$2 back=$3
  shift 3
  env "$@" MALLOWBRINE_DATA_DIR="$work/data" "$build/bin/MallowbrineEditor" "$work/$back" "$work/$front" \
    >"$work/$picture.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  shot "$picture"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
editors() {
  local style=$1
  shift
  editor "editor-$style-pascalscript" job.qlavpas job.qlavbas "$@"
  editor "editor-$style-basicscript" job.qlavbas job.qlavpas "$@"
}
editors light XDG_CONFIG_HOME="$work/light"
if [ -f /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so ]; then
  editors dark XDG_CONFIG_HOME="$work/dark" QT_QPA_PLATFORMTHEME=qt6ct
else
  echo "qt6ct is not installed: no dark pictures" >&2
fi

# The profile manager with an SFTP profile open and the test-case builder's
# first page, both reached through the More menu, and the template wizard.
mkdir -p "$work/data/Profiles"
cat >"$work/data/Profiles/backup server.sftp" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<SFTPProfile>
	<ServerAddr>files.example</ServerAddr>
	<ServerPort>22</ServerPort>
	<Username>backup</Username>
	<PublicKey>/home/backup/.ssh/id_ed25519</PublicKey>
</SFTPProfile>
EOF
echo '<?xml version="1.0" encoding="utf-8"?><FTPSProfile/>' >"$work/data/Profiles/Web shop.ftps"
dialogs() {
  local style=$1
  shift
  env "$@" MALLOWBRINE_DATA_DIR="$work/data" "$build/bin/MallowbrineEditor" >"$work/dialogs-$style.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 1.5
  xdotool key alt+m Return
  sleep 1
  xdotool key Down
  shot "profile-manager-$style"
  xdotool key Escape
  sleep 0.5
  xdotool key alt+m Up Return
  shot "test-case-builder-$style"
  xdotool key Escape
  sleep 0.5
  xdotool key ctrl+n
  sleep 1
  xdotool key Tab Down
  shot "template-wizard-$style"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
dialogs light XDG_CONFIG_HOME="$work/light"
if [ -f /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so ]; then
  dialogs dark XDG_CONFIG_HOME="$work/dark" QT_QPA_PLATFORMTHEME=qt6ct
fi

# MallowbrineEx uploading to an sshd on 127.0.0.1: the key question, then the
# log with the progress bar.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash "$here/tests/peers/sshd-peer.sh" "$work/sshd" "$port" >"$work/sshd.log" 2>&1 &
pids+=($!)
sleep 1
mkdir -p "$work/up" "$work/remote"
head -c 300M /dev/urandom >"$work/up/big.bin"
cat >"$work/transfer.qlavpas" <<EOF
var c: TSFTPClient;
begin
  Log('Uploading a large file to the local peer');
  c := TSFTPClient.Create;
  c.ServerAddr := '127.0.0.1';
  c.ServerPort := $port;
  c.Username := '$(id -un)';
  c.AddPK('$work/sshd/client_ed25519');
  if c.Open then
  begin
    c.Upload('$work/up/big.bin', '$work/remote');
    c.Close;
  end;
  c.Free;
end.
EOF
runner() {
  local style=$1
  shift
  rm -f "$work/remote/"*
  env "$@" MALLOWBRINE_DATA_DIR="$work/data" "$build/bin/MallowbrineEx" "$work/transfer.qlavpas" \
    >"$work/runner-$style.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  shot "runner-$style-server-key" 2.5
  xdotool key Return
  shot "runner-$style-transfer" 1.2
  sleep 4
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
runner light XDG_CONFIG_HOME="$work/light"
if [ -f /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so ]; then
  runner dark XDG_CONFIG_HOME="$work/dark" QT_QPA_PLATFORMTHEME=qt6ct
fi
