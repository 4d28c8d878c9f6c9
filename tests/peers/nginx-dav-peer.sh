#!/usr/bin/env bash
# nginx with WebDAV (the dav and dav-ext modules) for the client tests and the
# benchmark: http on 127.0.0.1:HTTP and https on 127.0.0.1:HTTPS, serving ROOT
# at "/dav/" behind basic authentication (tester / secret), with a
# configuration of its own in DIR.
#   nginx-dav-peer.sh DIR HTTP HTTPS ROOT
# Runs in the foreground as one process (stop it by its PID). Writes
# DIR/cert.pem, the server's certificate, before it starts.
set -euo pipefail
dir=$1 http=$2 https=$3 root=$4
mkdir -p "$dir/tmp" "$root"
if [ ! -f "$dir/cert.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 30 \
    -subj "/CN=127.0.0.1/O=Mallowbrine Test" >/dev/null 2>&1
fi
echo "tester:$(openssl passwd -apr1 secret)" >"$dir/htpasswd"
cat >"$dir/nginx.conf" <<CONF
load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  client_max_body_size 0;
  sendfile on;
  server {
    listen 127.0.0.1:$http;
    listen 127.0.0.1:$https ssl;
    ssl_certificate $dir/cert.pem;
    ssl_certificate_key $dir/key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    location /dav/ {
      alias $root/;
      dav_methods PUT DELETE MKCOL COPY MOVE;
      dav_ext_methods PROPFIND OPTIONS;
      auth_basic "Mallowbrine test";
      auth_basic_user_file $dir/htpasswd;
    }
  }
}
CONF
exec /usr/sbin/nginx -c "$dir/nginx.conf" -p "$dir"
