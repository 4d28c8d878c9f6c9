#!/usr/bin/python3
"""FTP server for the client tests: pyftpdlib on 127.0.0.1, serving ROOT as "/"
for one user, plain or with TLS (explicit AUTH TLS, or implicit: TLS from the
first byte, the greeting after the handshake). Variants a test may ask for:

  --no-mlst          no MLST/MLSD, so clients list with LIST
  --dos              LIST lines in the DOS form
  --tls10            TLS 1.0 only (an old server)
  --listing FILE     every LIST and MLSD answer is FILE's lines as they stand
  --many-entries N   every LIST and MLSD answer lists N files (f0000000 ...),
                     made as they are sent (MLST is answered as usual)
  --drop-after N     the server drops the control and data connections of a
                     download once N bytes have been sent
  --stall-after N    the server stops answering anything, as a machine that
                     hangs, once N bytes of a download have been sent or of an
                     upload have come (a signal still ends it)
  --endless-dir NAME /NAME holds a folder NAME, which holds another, without
                     end (nothing of it is on disk)
  --endless-depth N  with --endless-dir, the folders end N levels below /NAME
                     (with --many-entries, each of them lists its files too)
  --short-by N       a download's opening reply gives the file's length, but
                     N bytes fewer are sent, and the transfer is reported done
  --unannounced      with --short-by, the opening reply gives no length (the
                     listing and SIZE still give the whole file's)
  --extra-line TEXT  the reply to MKD is followed by one more line, TEXT
  --final CMD=REPLY  the reply that ends the data transfer of CMD (STOR, APPE,
                     RETR) is REPLY instead of "226 Transfer complete."
  --stop-reading N   an upload's data connection stops being read once N
                     bytes have come; a moment later (the rest has come by
                     then, unread) it is closed and the transfer reported done
  --no-size-fact     MLSD and MLST lines give no size
  --no-size          SIZE is not understood (500)

Listens on --port, or with 0 (the default) on a free port of its own choosing;
prints "ready PORT" when it listens; logs every command to standard output.
"""
import argparse
import io
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--root", required=True)
    p.add_argument("--user", default="tester")
    p.add_argument("--password", default="secret")
    p.add_argument("--tls", choices=["none", "explicit", "implicit"], default="none")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--no-mlst", action="store_true")
    p.add_argument("--dos", action="store_true")
    p.add_argument("--tls10", action="store_true")
    p.add_argument("--listing")
    p.add_argument("--many-entries", type=int, default=0)
    p.add_argument("--drop-after", type=int, default=0)
    p.add_argument("--stall-after", type=int, default=0)
    p.add_argument("--endless-dir")
    p.add_argument("--endless-depth", type=int, default=-1)
    p.add_argument("--short-by", type=int, default=0)
    p.add_argument("--unannounced", action="store_true")
    p.add_argument("--extra-line")
    p.add_argument("--final", action="append", default=[])
    p.add_argument("--stop-reading", type=int, default=0)
    p.add_argument("--no-size-fact", action="store_true")
    p.add_argument("--no-size", action="store_true")
    a = p.parse_args()
    finals = dict(item.split("=", 1) for item in a.final)

    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")

    class FS(AbstractedFS):
        def _endless(self, path):
            if not a.endless_dir:
                return False
            parts = os.path.relpath(path, self.root).split(os.sep)
            return all(part == a.endless_dir for part in parts)

        def chdir(self, path):
            if self._endless(path):
                self.cwd = self.fs2ftp(path)
                return
            super().chdir(path)

        def open(self, filename, mode):
            f = super().open(filename, mode)
            if not a.short_by or "r" not in mode:
                return f
            with f:
                data = f.read()
            short = io.BytesIO(data[:max(0, len(data) - a.short_by)])
            short.name = filename
            return short

        def isdir(self, path):
            return self._endless(path) or super().isdir(path)

        def listdir(self, path):
            if not self._endless(path):
                return super().listdir(path)
            depth = len(os.path.relpath(path, self.root).split(os.sep)) - 1
            return [] if 0 <= a.endless_depth <= depth else [a.endless_dir]

        def stat(self, path):
            return os.stat(self.root) if self._endless(path) else super().stat(path)

        def lstat(self, path):
            return os.stat(self.root) if self._endless(path) else super().lstat(path)

        def many(self, line):
            for start in range(0, a.many_entries, 10000):
                yield b"".join(line % i for i in range(start, min(start + 10000, a.many_entries)))

        def format_list(self, basedir, listing, ignore_err=True):
            if a.many_entries:
                yield from self.many(b"-rw-r--r-- 1 o g 0 Jan  1 00:00 f%07d\r\n")
                if self._endless(basedir):
                    yield from super().format_list(basedir, listing, ignore_err)
                return
            if a.listing:
                with open(a.listing, "rb") as f:
                    yield from f.readlines()
                return
            if not a.dos:
                yield from super().format_list(basedir, listing, ignore_err)
                return
            for name in listing:
                path = os.path.join(basedir, name)
                st = os.lstat(path)
                stamp = time.strftime("%m-%d-%y  %I:%M%p", time.localtime(st.st_mtime))
                size = "<DIR>         " if os.path.isdir(path) else "%14d" % st.st_size
                yield ("%s %s %s\r\n" % (stamp, size, name)).encode("utf8")

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            # MLST of one entry (ignore_err False) is answered as it stands.
            if a.many_entries and ignore_err:
                yield from self.many(b"type=file;size=0; f%07d\r\n")
                if self._endless(basedir):
                    yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
                return
            if a.listing:
                with open(a.listing, "rb") as f:
                    yield from f.readlines()
                return
            if a.no_size_fact:
                facts = [f for f in facts if f != "size"]
            yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)

    tls = a.tls != "none"
    base_dtp = TLS_DTPHandler if tls else DTPHandler

    class Data(base_dtp):
        sent = 0

        def readable(self):
            # A download's data channel reads nothing, but its TLS handshake must.
            return getattr(self, "_ssl_accepting", False) or super().readable()

        def use_sendfile(self):
            return False

        def stall(self, moved):
            if a.stall_after and moved >= a.stall_after:
                time.sleep(3600)

        def handle_read(self):
            super().handle_read()
            self.stall(self.tot_bytes_received)
            if a.stop_reading and self.receive and self.tot_bytes_received >= a.stop_reading:
                time.sleep(0.3)
                self.transfer_finished = True
                self._resp = ("226 Transfer complete.", logging.debug)
                self.close()

        def close(self):
            if self._resp and self._resp[0].startswith("226 ") and self.cmd in finals:
                self._resp = (finals[self.cmd], self._resp[1])
            super().close()

        if not tls:
            # DTPHandler reads by an alias of its own handle_read (TLS
            # channels call handle_read once their handshake is done).
            handle_read_event = handle_read

        def send(self, data):
            n = super().send(data)
            if n > 0:
                self.stall(self.tot_bytes_sent)
            if a.drop_after and n > 0:
                self.sent += n
                if self.sent >= a.drop_after:
                    self.cmd_channel.close()
                    self.close()
            return n

    base = TLS_FTPHandler if tls else FTPHandler

    class Handler(base):
        dtp_handler = Data
        abstracted_fs = FS
        proto_cmds = dict(base.proto_cmds)
        if a.no_size:
            proto_cmds.pop("SIZE", None)
        if a.no_mlst:
            proto_cmds.pop("MLST", None)
            proto_cmds.pop("MLSD", None)

        if a.short_by and not a.unannounced:
            def ftp_RETR(self, file):
                self._announced = self.fs.getsize(file) if self.fs.isfile(file) else None
                return super().ftp_RETR(file)

            def respond(self, resp, *args, **kwargs):
                if resp[:4] in ("150 ", "125 ") and getattr(self, "_announced", None) is not None:
                    resp = "%s (%d bytes)" % (resp.rstrip("."), self._announced)
                    self._announced = None
                super().respond(resp, *args, **kwargs)

        if a.extra_line:
            def ftp_MKD(self, path):
                self._extra = True
                return super().ftp_MKD(path)

            def respond(self, resp, *args, **kwargs):
                super().respond(resp, *args, **kwargs)
                if getattr(self, "_extra", False):
                    self._extra = False
                    self.push(a.extra_line + "\r\n")

        if a.tls == "implicit":
            def handle(self):
                self._greeted = False
                self.secure_connection(self.ssl_context)

            def handle_ssl_established(self):
                if not self._greeted:
                    self._greeted = True
                    FTPHandler.handle(self)

    if tls:
        from OpenSSL import SSL
        Handler.certfile = a.cert
        Handler.keyfile = a.key or a.cert
        if a.tls10:
            Handler.ssl_protocol = SSL.TLSv1_METHOD
            ctx = SSL.Context(SSL.TLSv1_METHOD)
            ctx.set_cipher_list(b"DEFAULT:@SECLEVEL=0")
            ctx.use_certificate_chain_file(a.cert)
            ctx.use_privatekey_file(Handler.keyfile)
            Handler.ssl_context = ctx
        else:
            Handler.ssl_context = None
    # A wrong password is answered at once (pyftpdlib waits three seconds).
    Handler.auth_failed_timeout = 0
    Handler.authorizer = auth
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False

    logging.basicConfig(stream=sys.stdout, level=logging.INFO, format="%(message)s")
    server = FTPServer(("127.0.0.1", a.port), Handler)
    print("ready %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
