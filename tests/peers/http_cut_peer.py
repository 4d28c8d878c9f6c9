#!/usr/bin/python3
"""An HTTP server on 127.0.0.1 that breaks off what it is doing, for the
client tests (plain http, any user and password):

    http_cut_peer.py [--port PORT] (--cut-answers [--unsized | --chunked] | --drop-uploads N |
                                    --early-answer N | --padded METHOD=N ...)

OPTIONS and HEAD are answered 200 without a body. With --cut-answers every
other request is answered 207 with a multistatus body and its whole length,
of which only the first half is sent before the connection is closed; with
--unsized the answer gives no length (it ends where the connection does), and
with --chunked it comes in chunks, the last of which never comes. With
--drop-uploads a PUT's connection is closed, without an answer, once N bytes
of its body have come; other requests get an empty 207 multistatus. With
--early-answer a PUT is answered 201 Created ("Connection: close") once N
bytes of its body have come (0: at once), and its connection closed a moment
later with the rest unread. With
--padded METHOD=N the answers to METHOD (OPTIONS, PUT, ...) carry a body of N
bytes, as an error page would, with their usual status (PUT: 201).
Port 0 (the default) picks a free one; prints "ready PORT" once it listens
and "request METHOD PATH" for each request.
"""
import argparse
import http.server
import sys
import time

MULTISTATUS = ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">"
               + "".join("<D:response><D:href>/dav/file%03d.txt</D:href><D:propstat><D:prop>"
                         "<D:getcontentlength>%d</D:getcontentlength><D:resourcetype/></D:prop>"
                         "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>" % (i, i)
                         for i in range(40))
               + "</D:multistatus>\n").encode()
EMPTY = ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\"></D:multistatus>\n").encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    cut = False
    drop_after = 0
    early = None
    form = "length"
    padded = {}

    def log_message(self, fmt, *args):
        pass

    def answer(self, status, body, sent=None, kind="application/xml; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("DAV", "1")
        form = self.form if sent is not None else "length"
        if form == "length":
            self.send_header("Content-Length", str(len(body)))
        elif form == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        part = body if sent is None else body[:sent]
        if form == "chunked":
            part = b"%x\r\n%s\r\n" % (len(part), part)
        try:
            self.wfile.write(part)
            self.wfile.flush()
        except OSError:
            self.close_connection = True

    def handle_any(self):
        print("request %s %s" % (self.command, self.path), flush=True)
        if self.command in self.padded:
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            page = b"<html><body>" + b"x" * self.padded[self.command] + b"</body></html>"
            self.answer(201 if self.command == "PUT" else 200, page, kind="text/html")
            return
        if self.command in ("OPTIONS", "HEAD"):
            self.answer(200, b"")
            return
        length = int(self.headers.get("Content-Length") or 0)
        if self.command == "PUT" and self.early is not None:
            self.rfile.read(min(length, self.early))
            self.send_response(201)
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            # The client reads the answer before the connection goes.
            time.sleep(0.3)
            self.close_connection = True
            return
        if self.command == "PUT" and self.drop_after:
            self.rfile.read(min(length, self.drop_after))
            self.close_connection = True
            return
        if length:
            self.rfile.read(length)
        if self.cut:
            self.answer(207, MULTISTATUS, len(MULTISTATUS) // 2)
            self.close_connection = True
            return
        self.answer(207, EMPTY)

    do_GET = do_PUT = do_POST = do_DELETE = do_HEAD = do_OPTIONS = do_PROPFIND = handle_any


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--cut-answers", action="store_true")
    p.add_argument("--drop-uploads", type=int, default=0)
    p.add_argument("--early-answer", type=int)
    p.add_argument("--unsized", action="store_true")
    p.add_argument("--chunked", action="store_true")
    p.add_argument("--padded", action="append", default=[])
    a = p.parse_args()
    Handler.padded = {m: int(n) for m, n in (item.split("=", 1) for item in a.padded)}
    Handler.cut = a.cut_answers
    Handler.drop_after = a.drop_uploads
    Handler.early = a.early_answer
    Handler.form = "chunked" if a.chunked else "close" if a.unsized else "length"
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), Handler)
    server.daemon_threads = True
    print("ready %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
