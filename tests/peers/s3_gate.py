#!/usr/bin/python3
"""A signature check in front of s3rver, which checks the key id but no
signature: every request's AWS signature version 4 is computed again with
botocore and a request whose signature or payload hash does not match is
answered 403 SignatureDoesNotMatch; the rest is passed on to s3rver and its
answer back. Listens on 127.0.0.1 (https with --cert and --key; port 0 picks a
free one), prints "ready PORT" once it does, and a line for each request it
refuses.

    s3_gate.py --port PORT --upstream PORT [--cert PEM --key PEM] [--break-pages]
               [--fail-delete KEY]... [--watch-folders] [--cut-listings]
               [--bucket-region BUCKET=REGION]... [--huge-listing BUCKET]
               [--endless-listing BUCKET [--page-keys N] [--key-every K] [--empty-first N]
                                         [--token-cycle N] [--last-page N]]

With --break-pages every listing request that carries a continuation token
is answered 500 InternalError (a listing that fails after its first page).
A DELETE of a KEY given with --fail-delete is answered 500 InternalError.
With --bucket-region every request for BUCKET that is not signed for REGION
is answered 301 with "x-amz-bucket-region: REGION", as Amazon answers a
request sent to the wrong region, and prints "redirected METHOD PATH signed
for SCOPE-REGION". With --endless-listing every listing of BUCKET is answered
with a page of ten thousand keys (N with --page-keys; none with 0) and a new
token for the next page, without end; it prints "page NUMBER" for each (the
token names the next page's number). Variants: keys only on every Kth page
(--key-every), none on the first N pages (--empty-first), tokens that start
again at page 0 after N pages (--token-cycle), and a listing that ends with
page N (--last-page).
With --huge-listing every listing of BUCKET is answered with one page of 16 MB
(a key and empty elements), and "huge page sent" is printed.
With --watch-folders a DELETE of a folder object (a key ending in "/") while
keys below it are still there prints "early folder KEY: OTHER" (and goes on).
With --cut-listings the answer to a listing of a bucket's objects names its
whole length, but only its first half is sent before the connection is closed.
"""
import argparse
import hashlib
import http.client
import http.server
import re
import ssl
import sys
import threading
import urllib.parse

from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

SECRETS = {"S3RVER": "S3RVER"}
AUTH = re.compile(r"AWS4-HMAC-SHA256 Credential=([^/]+)/(\d{8})/([^/]+)/s3/aws4_request,\s*"
                  r"SignedHeaders=([^,]+),\s*Signature=([0-9a-f]{64})$")
HOP = {"connection", "keep-alive", "transfer-encoding", "te", "trailer", "upgrade", "proxy-connection"}


def expected_signature(method, path, headers, signed, key, secret, region):
    """The signature botocore computes for the request's signed headers."""
    host = headers.get("host", "")
    request = AWSRequest(method=method, url="http://" + host + path,
                         headers={name: headers.get(name, "") for name in signed}, data=b"")
    request.context["timestamp"] = headers.get("x-amz-date", "")
    auth = S3SigV4Auth(Credentials(key, secret), "s3", region)
    canonical = auth.canonical_request(request)
    return auth.signature(auth.string_to_sign(request, canonical), request)


class Gate(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    upstream = 0
    break_pages = False
    fail_deletes = set()
    watch_folders = False
    cut_listings = False
    bucket_regions = {}
    endless = None
    page_keys = 10000
    key_every = 0
    empty_first = 0
    token_cycle = 0
    last_page = 0
    huge = None
    local = threading.local()
    deletions = threading.Lock()

    def log_message(self, fmt, *args):
        pass

    def refuse(self, why, status=403, code="SignatureDoesNotMatch"):
        print("refused %s %s: %s" % (self.command, self.path, why), flush=True)
        body = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>%s</Code>"
                "<Message>%s</Message></Error>" % (code, why)).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def check(self, body):
        headers = {k.lower(): v for k, v in self.headers.items()}
        m = AUTH.match(headers.get("authorization", ""))
        if not m:
            return "no signature of version 4"
        key, day, region, signed, signature = m.groups()
        if key not in SECRETS:
            return "unknown key id"
        if not headers.get("x-amz-date", "").startswith(day):
            return "x-amz-date is not the credential's day"
        names = signed.split(";")
        for required in ("host", "x-amz-content-sha256", "x-amz-date"):
            if required not in names:
                return "%s is not signed" % required
        if headers.get("x-amz-content-sha256") != hashlib.sha256(body).hexdigest():
            return "x-amz-content-sha256 is not the body's"
        if expected_signature(self.command, self.path, headers, names, key, SECRETS[key], region) != signature:
            return "the signature does not match"
        return None

    def connection_upstream(self):
        c = getattr(self.local, "conn", None)
        if c is None:
            c = self.local.conn = http.client.HTTPConnection("127.0.0.1", self.upstream, timeout=120)
        return c

    def upstream_exchange(self, method, path, body, headers):
        for attempt in (1, 2):
            conn = self.connection_upstream()
            try:
                conn.request(method, path, body=body, headers=headers)
                answer = conn.getresponse()
                return answer, answer.read()
            except (http.client.HTTPException, OSError):
                conn.close()
                self.local.conn = None
                if attempt == 2:
                    raise

    def keys_under(self, bucket, prefix):
        """The first two keys that begin with prefix, asked of s3rver itself."""
        path = "/%s?list-type=2&max-keys=2&prefix=%s" % (bucket, urllib.parse.quote(prefix, safe=""))
        request = AWSRequest(method="GET", url="http://127.0.0.1:%d%s" % (self.upstream, path), data=b"")
        S3SigV4Auth(Credentials("S3RVER", SECRETS["S3RVER"]), "s3", "us-east-1").add_auth(request)
        _, data = self.upstream_exchange("GET", path, b"", dict(request.headers.items()))
        return [urllib.parse.unquote(k) for k in re.findall(r"<Key>([^<]*)</Key>", data.decode())]

    def endless_page(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        page = int(query.get("continuation-token", ["0"])[0])
        print("page %d" % page, flush=True)
        count = self.page_keys
        if page < self.empty_first or (self.key_every and page % self.key_every != 0):
            count = 0
        keys = "".join("<Contents><Key>k%09d-%06d</Key><Size>1</Size></Contents>" % (page, i)
                       for i in range(count))
        following = page + 1
        if self.token_cycle:
            following %= self.token_cycle
        last = self.last_page and page + 1 >= self.last_page
        body = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult><Name>%s</Name>"
                "<KeyCount>%d</KeyCount><IsTruncated>%s</IsTruncated>%s%s</ListBucketResult>"
                % (self.endless, count, "false" if last else "true",
                   "" if last else "<NextContinuationToken>%d</NextContinuationToken>" % following,
                   keys)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def huge_page(self):
        body = (b"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult><Name>b</Name>"
                b"<IsTruncated>false</IsTruncated><Contents><Key>k</Key><Size>1</Size></Contents>"
                + b"<a/>" * (4 * 1024 * 1024) + b"</ListBucketResult>")
        self.send_response(200)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
            print("huge page sent", flush=True)
        except OSError:
            pass

    def relay(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        parts = urllib.parse.unquote(self.path.split("?")[0]).split("/", 2)
        region = self.bucket_regions.get(parts[1]) if len(parts) > 1 else None
        if region is not None:
            m = re.search(r"Credential=[^/]+/\d{8}/(.*)/s3/aws4_request", self.headers.get("Authorization", ""))
            signed_for = m.group(1) if m else ""
            if signed_for != region:
                print("redirected %s %s signed for %s" % (self.command, self.path, signed_for), flush=True)
                self.send_response(301)
                self.send_header("x-amz-bucket-region", region)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        why = self.check(body)
        if why:
            self.refuse(why)
            return
        if self.endless and parts[1:2] == [self.endless] and self.command == "GET" and "list-type=2" in self.path:
            self.endless_page()
            return
        if self.huge and parts[1:2] == [self.huge] and self.command == "GET" and "list-type=2" in self.path:
            self.huge_page()
            return
        if self.break_pages and "continuation-token=" in self.path:
            self.refuse("pages broken on purpose", 500, "InternalError")
            return
        if self.command == "DELETE" and len(parts) == 3:
            _, bucket, key = parts
            if key in self.fail_deletes:
                self.refuse("deletion refused on purpose", 500, "InternalError")
                return
            if self.watch_folders and key.endswith("/"):
                for other in self.keys_under(bucket, key):
                    if other != key:
                        print("early folder %s: %s" % (key, other), flush=True)
                        break
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP}
        if self.command == "DELETE":
            # s3rver's file store removes the folders a deletion empties: two
            # deletions in one folder at once can fail each other.
            with Gate.deletions:
                answer, data = self.upstream_exchange(self.command, self.path, body, headers)
        else:
            answer, data = self.upstream_exchange(self.command, self.path, body, headers)
        self.send_response(answer.status, answer.reason)
        for k, v in answer.getheaders():
            if k.lower() not in HOP and k.lower() != "content-length":
                self.send_header(k, v)
        if self.command == "HEAD":
            self.send_header("Content-Length", answer.getheader("Content-Length", "0"))
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.cut_listings and self.command == "GET" and len(parts) == 2 and parts[1]:
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif self.command != "HEAD":
            self.wfile.write(data)

    do_GET = do_PUT = do_POST = do_DELETE = do_HEAD = relay


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--upstream", type=int, required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--break-pages", action="store_true")
    p.add_argument("--fail-delete", action="append", default=[])
    p.add_argument("--watch-folders", action="store_true")
    p.add_argument("--cut-listings", action="store_true")
    p.add_argument("--bucket-region", action="append", default=[])
    p.add_argument("--endless-listing")
    p.add_argument("--page-keys", type=int, default=10000)
    p.add_argument("--key-every", type=int, default=0)
    p.add_argument("--empty-first", type=int, default=0)
    p.add_argument("--token-cycle", type=int, default=0)
    p.add_argument("--last-page", type=int, default=0)
    p.add_argument("--huge-listing")
    a = p.parse_args()
    Gate.endless = a.endless_listing
    Gate.page_keys = a.page_keys
    Gate.key_every = a.key_every
    Gate.empty_first = a.empty_first
    Gate.token_cycle = a.token_cycle
    Gate.last_page = a.last_page
    Gate.huge = a.huge_listing
    Gate.bucket_regions = dict(item.split("=", 1) for item in a.bucket_region)
    Gate.upstream = a.upstream
    Gate.break_pages = a.break_pages
    Gate.fail_deletes = set(a.fail_delete)
    Gate.watch_folders = a.watch_folders
    Gate.cut_listings = a.cut_listings
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), Gate)
    server.daemon_threads = True
    if a.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(a.cert, a.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("ready %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
