#!/usr/bin/env bash
# apache2 with mod_dav for the client tests: http on 127.0.0.1:HTTP and https
# on 127.0.0.1:HTTPS, serving ROOT at "/dav/" behind basic authentication
# (tester / secret), with a configuration of its own in DIR.
#   apache-dav-peer.sh DIR HTTP HTTPS ROOT
# Runs in the foreground (stop it by its PID). Started as root, its workers
# run as nobody, who is then given ROOT and the lock folder. Writes
# DIR/cert.pem, the server's certificate, before it starts.
set -euo pipefail
dir=$1 http=$2 https=$3 root=$4
mods=/usr/lib/apache2/modules
mkdir -p "$dir/lock" "$root"
if [ ! -f "$dir/cert.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 30 \
    -subj "/CN=127.0.0.1/O=Mallowbrine Test" >/dev/null 2>&1
fi
echo "tester:$(openssl passwd -apr1 secret)" >"$dir/htpasswd"
user=""
if [ "$(id -u)" -eq 0 ]; then
  user="User nobody
Group nogroup"
  chown -R nobody:nogroup "$root" "$dir/lock"
  chmod 644 "$dir/htpasswd"
  # nobody must reach ROOT and the files beside the configuration through their folders.
  p=$root
  while [ "$p" != / ]; do
    p=$(dirname "$p")
    if [ -O "$p" ]; then chmod o+x "$p"; fi
  done
  p=$dir
  while [ "$p" != / ]; do
    if [ -O "$p" ]; then chmod o+x "$p"; fi
    p=$(dirname "$p")
  done
fi
cat >"$dir/httpd.conf" <<CONF
ServerRoot $dir
ServerName 127.0.0.1
PidFile $dir/httpd.pid
ErrorLog $dir/error.log
LogLevel warn
LoadModule mpm_event_module $mods/mod_mpm_event.so
LoadModule authn_core_module $mods/mod_authn_core.so
LoadModule authn_file_module $mods/mod_authn_file.so
LoadModule authz_core_module $mods/mod_authz_core.so
LoadModule authz_user_module $mods/mod_authz_user.so
LoadModule auth_basic_module $mods/mod_auth_basic.so
LoadModule alias_module $mods/mod_alias.so
LoadModule dav_module $mods/mod_dav.so
LoadModule dav_fs_module $mods/mod_dav_fs.so
LoadModule socache_shmcb_module $mods/mod_socache_shmcb.so
LoadModule ssl_module $mods/mod_ssl.so
$user
Mutex file:$dir/lock
DefaultRuntimeDir $dir/lock
StartServers 1
ServerLimit 1
ThreadsPerChild 16
MaxRequestWorkers 16
MinSpareThreads 1
MaxSpareThreads 16
KeepAlive On
Listen 127.0.0.1:$http
Listen 127.0.0.1:$https
DAVLockDB $dir/lock/DAVLock
LimitRequestBody 0
Alias /dav $root
<Directory $root>
  DAV On
  AuthType Basic
  AuthName "Mallowbrine test"
  AuthUserFile $dir/htpasswd
  Require valid-user
</Directory>
SSLSessionCache none
<VirtualHost 127.0.0.1:$https>
  SSLEngine on
  SSLProtocol -all +TLSv1.2 +TLSv1.3
  SSLCertificateFile $dir/cert.pem
  SSLCertificateKeyFile $dir/key.pem
</VirtualHost>
CONF
exec /usr/sbin/apache2 -f "$dir/httpd.conf" -DFOREGROUND
