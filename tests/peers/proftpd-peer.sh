#!/usr/bin/env bash
# ProFTPD for the client tests and the benchmark, on 127.0.0.1:PORT with a
# configuration of its own in DIR: one user (tester / secret) whose home ROOT
# is "/" after login, plain FTP or FTPS (explicit, or implicit TLS).
#   proftpd-peer.sh DIR PORT ROOT plain|explicit|implicit|optional
# ("optional": explicit TLS offered, plain FTP allowed too.)
# Runs in the foreground (stop it by its PID). Writes DIR/cert.pem, the
# server's certificate, before it starts.
set -euo pipefail
dir=$1 port=$2 root=$3 mode=$4
mkdir -p "$dir"
if [ ! -f "$dir/cert.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 30 \
    -subj "/CN=127.0.0.1/O=Mallowbrine Test" >/dev/null 2>&1
fi
hash=$(openssl passwd -6 secret)
# The session runs as root (uid 0): the test's files belong to it.
echo "tester:$hash:0:0::$root:/bin/sh" >"$dir/passwd"
echo "root:x:0:" >"$dir/group"
chmod 600 "$dir/passwd" "$dir/group" "$dir/key.pem"
tls=""
if [ "$mode" != plain ]; then
  tls="
LoadModule mod_tls.c
<IfModule mod_tls.c>
  TLSEngine on
  TLSLog $dir/tls.log
  TLSProtocol TLSv1.2 TLSv1.3
  TLSRSACertificateFile $dir/cert.pem
  TLSRSACertificateKeyFile $dir/key.pem
  TLSRequired $( [ "$mode" = optional ] && echo off || echo on )
  $( [ "$mode" = implicit ] && echo "TLSOptions UseImplicitSSL" || true )
</IfModule>"
fi
cat >"$dir/proftpd.conf" <<CONF
ServerName "Mallowbrine test"
ServerType standalone
DefaultServer on
DefaultAddress 127.0.0.1
SocketBindTight on
Port $port
UseIPv6 off
User root
Group root
PidFile $dir/proftpd.pid
ScoreboardFile $dir/proftpd.scoreboard
SystemLog $dir/system.log
TransferLog none
WtmpLog off
DelayEngine off
UseReverseDNS off
MaxInstances 50
AuthOrder mod_auth_file.c
AuthUserFile $dir/passwd
AuthGroupFile $dir/group
RequireValidShell off
RootLogin on
DefaultRoot ~
AllowOverwrite on
AllowStoreRestart on
AllowRetrieveRestart on
Umask 022
ModulePath /usr/lib/proftpd
$tls
CONF
exec proftpd -n -q -c "$dir/proftpd.conf"
