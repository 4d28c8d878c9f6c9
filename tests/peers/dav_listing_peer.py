#!/usr/bin/python3
"""A WebDAV server on 127.0.0.1 whose every collection lists N files, made as
they are sent: OPTIONS is answered 200, PROPFIND with a multistatus of the
collection and /dav/f0000000 ... With --props each file comes with the
properties a real server gives (display name, length, dates, type, lock
support), as long as nginx's answer for a file; without, with its href alone.

    dav_listing_peer.py --entries N [--props] [--port PORT]

Listens on --port, or with 0 (the default) on a free port of its own choosing;
prints "ready PORT" once it listens.
"""
import argparse
import http.server
import sys

HEAD = (b'<?xml version="1.0" encoding="utf-8" ?>\n<D:multistatus xmlns:D="DAV:">\n'
        b"<D:response><D:href>/dav/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>"
        b"</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>\n")
TAIL = b"</D:multistatus>\n"
BARE = b"<D:response><D:href>/dav/f%07d</D:href></D:response>\n"
FULL = (b"<D:response><D:href>/dav/f%07d</D:href><D:propstat><D:prop>"
        b"<D:displayname>f%07d</D:displayname><D:getcontentlength>0</D:getcontentlength>"
        b"<D:getlastmodified>Tue, 02 Jan 2024 03:04:05 GMT</D:getlastmodified><D:resourcetype/>"
        b"<D:lockdiscovery/><D:supportedlock><D:lockentry><D:lockscope><D:exclusive/></D:lockscope>"
        b"<D:locktype><D:write/></D:locktype></D:lockentry></D:supportedlock>"
        b"</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    entries = 0
    line = BARE

    def log_message(self, fmt, *args):
        pass

    def body_read(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)

    def do_OPTIONS(self):
        self.body_read()
        self.send_response(200)
        self.send_header("DAV", "1,2")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_PROPFIND(self):
        self.body_read()
        one = len(self.line % ((0,) * self.line.count(b"%07d")))
        self.send_response(207, "Multi-Status")
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(HEAD) + one * self.entries + len(TAIL)))
        self.end_headers()
        try:
            self.wfile.write(HEAD)
            per = self.line.count(b"%07d")
            for start in range(0, self.entries, 10000):
                stop = min(start + 10000, self.entries)
                self.wfile.write(b"".join(self.line % ((i,) * per) for i in range(start, stop)))
            self.wfile.write(TAIL)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--entries", type=int, required=True)
    p.add_argument("--props", action="store_true")
    a = p.parse_args()
    Handler.entries = a.entries
    Handler.line = FULL if a.props else BARE
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), Handler)
    server.daemon_threads = True
    print("ready %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
