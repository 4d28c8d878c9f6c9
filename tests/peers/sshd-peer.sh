#!/usr/bin/env bash
# Starts OpenSSH's sshd on 127.0.0.1:PORT in the foreground with a config of its
# own in DIR (host key, authorized keys, SFTP through internal-sftp), public-key
# login only. The client key is DIR/client_ed25519 (made when missing); its
# public half is the only authorized key. Never reads the system's sshd config.
#   sshd-peer.sh DIR PORT
set -euo pipefail
dir=$1
port=$2
mkdir -p "$dir"
[ -d /run/sshd ] || mkdir -p /run/sshd 2>/dev/null || true
[ -f "$dir/host_ed25519" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/host_ed25519"
[ -f "$dir/client_ed25519" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/client_ed25519"
cp "$dir/client_ed25519.pub" "$dir/authorized_keys"
chmod 600 "$dir/authorized_keys"
cat > "$dir/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_ed25519
PidFile none
AuthorizedKeysFile $dir/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
UseDNS no
MaxStartups 100:30:200
MaxSessions 100
LogLevel ERROR
Subsystem sftp internal-sftp
CONF
exec /usr/sbin/sshd -D -e -f "$dir/sshd_config"
