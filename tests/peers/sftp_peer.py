#!/usr/bin/python3
"""A scripted SFTP server on 127.0.0.1 for the client tests.

Serves the folder given by --root (as "/") and can offer password and
keyboard-interactive login, send a banner, add hostile names to the listing of
one folder, list any number of files in every folder, present a folder nested in itself without end, drop the connection after a number of bytes have moved, end
files early while listing them whole, list files without their sizes, refuse
access to files of a given name, fail writes from an offset on, and never
answer a login.
Listens on --port, or with 0 (the default) on a free port of its own choosing;
prints "READY <port>" on standard output once it listens.
"""
import argparse
import asyncio
import os
import sys
import warnings

warnings.simplefilter("ignore")
import asyncssh  # noqa: E402


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--host-key", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--user", default="tester")
    p.add_argument("--password", default=None)
    p.add_argument("--kbdint", default=None,
                   help="answer expected to a hidden keyboard-interactive prompt")
    p.add_argument("--banner", default=None)
    p.add_argument("--hostile-dir", default=None,
                   help="folder (as the client sees it) whose listing gets hostile names")
    p.add_argument("--endless-dir", default=None,
                   help="name of a folder in / that holds a folder of the same name, "
                        "which holds another, without end (nothing of it is on disk)")
    p.add_argument("--endless-depth", type=int, default=-1,
                   help="with --endless-dir, the folders end this many levels below /NAME "
                        "(with --many-entries, each of them lists its files too)")
    p.add_argument("--drop-after", type=int, default=0,
                   help="close the connection once this many bytes were read or written")
    p.add_argument("--deny", action="append", default=[],
                   help="file name whose opening and removal are refused (permission denied)")
    p.add_argument("--fail-writes-from", type=int, default=-1,
                   help="writes at or past this offset fail with a status of failure")
    p.add_argument("--stall-login", action="store_true",
                   help="never answer a password")
    p.add_argument("--short-by", type=int, default=0,
                   help="reads end this many bytes before the end of a file, which is listed whole")
    p.add_argument("--unsized-listing", action="store_true",
                   help="listings give no file sizes (stat and fstat still do)")
    p.add_argument("--many-entries", type=int, default=0,
                   help="every listing holds this many files (pages of one thousand, made as they "
                        "are sent, nothing of them on disk)")
    return p.parse_args()


ARGS = parse_args()
HOSTILE = [b"../escape", b"/abs", b"sub/evil", b""]


class Server(asyncssh.SSHServer):
    def connection_made(self, conn):
        self._conn = conn

    def begin_auth(self, username):
        if ARGS.banner is not None:
            self._conn.send_auth_banner(ARGS.banner)
        return True

    def password_auth_supported(self):
        return ARGS.password is not None

    async def validate_password(self, username, password):
        if ARGS.stall_login:
            await asyncio.Event().wait()
        return username == ARGS.user and password == ARGS.password

    def kbdint_auth_supported(self):
        return ARGS.kbdint is not None

    def get_kbdint_challenge(self, username, lang, submethods):
        return ("", "", "", [("Verification code: ", False)])

    def validate_kbdint_response(self, username, responses):
        return username == ARGS.user and list(responses) == [ARGS.kbdint]


class SFTPServer(asyncssh.SFTPServer):
    moved = 0

    def __init__(self, chan):
        super().__init__(chan, chroot=ARGS.root.encode())

    def _count(self, n):
        SFTPServer.moved += n
        if ARGS.drop_after and SFTPServer.moved >= ARGS.drop_after:
            self.connection.abort()

    @staticmethod
    def _endless(path):
        """Whether path is /NAME, /NAME/NAME, ... of the endless folder."""
        if ARGS.endless_dir is None:
            return False
        parts = [p for p in path.split(b"/") if p not in (b"", b".")]
        return bool(parts) and all(p == ARGS.endless_dir.encode() for p in parts)

    @staticmethod
    def _folder_attrs():
        return asyncssh.SFTPAttrs(type=asyncssh.FILEXFER_TYPE_DIRECTORY, size=0,
                                  permissions=0o40755, uid=0, gid=0, atime=0, mtime=0)

    def stat(self, path):
        return self._folder_attrs() if self._endless(path) else super().stat(path)

    def lstat(self, path):
        return self._folder_attrs() if self._endless(path) else super().lstat(path)

    def listdir(self, path):
        if self._endless(path):
            depth = len([p for p in path.split(b"/") if p not in (b"", b".")]) - 1
            inner = [] if 0 <= ARGS.endless_depth <= depth else [ARGS.endless_dir.encode()]
            return [asyncssh.SFTPName(n, attrs=self._folder_attrs()) for n in [b".", b".."] + inner]
        names = super().listdir(path)
        if ARGS.unsized_listing:
            names = [self._unsized(path, n) for n in names]
        if ARGS.hostile_dir is not None and path.rstrip(b"/") == ARGS.hostile_dir.encode().rstrip(b"/"):
            attrs = asyncssh.SFTPAttrs(type=asyncssh.FILEXFER_TYPE_REGULAR, size=5,
                                       permissions=0o100644, uid=0, gid=0, atime=0, mtime=0)
            names = list(names) + [asyncssh.SFTPName(n, attrs=attrs) for n in HOSTILE]
        return names

    def _unsized(self, path, name):
        attrs = asyncssh.SFTPAttrs.from_local(super().lstat(os.path.join(path, name)))
        attrs.size = None
        return asyncssh.SFTPName(name, attrs=attrs)

    @staticmethod
    def _denied(path):
        if os.path.basename(path.rstrip(b"/")).decode(errors="replace") in ARGS.deny:
            raise asyncssh.SFTPPermissionDenied("denied by the test server")

    def open(self, path, pflags, attrs):
        self._denied(path)
        return super().open(path, pflags, attrs)

    def remove(self, path):
        self._denied(path)
        return super().remove(path)

    def read(self, file_obj, offset, size):
        if ARGS.short_by:
            end = os.fstat(file_obj.fileno()).st_size - ARGS.short_by
            size = max(0, min(size, end - offset))
            if size == 0:
                return b""
        data = super().read(file_obj, offset, size)
        self._count(len(data))
        return data

    def write(self, file_obj, offset, data):
        if 0 <= ARGS.fail_writes_from <= offset:
            raise asyncssh.SFTPFailure("no space left on the test server")
        n = super().write(file_obj, offset, data)
        self._count(len(data))
        return n


def list_many_entries(count):
    """Answers every READDIR with a page of the same thousand files until
    count entries have gone, then (with --endless-dir) with what the folder
    holds, and the end of the listing after that."""
    import asyncssh.sftp as sftp

    attrs = asyncssh.SFTPAttrs(type=asyncssh.FILEXFER_TYPE_REGULAR, size=0, permissions=0o100644,
                               uid=0, gid=0, atime=0, mtime=0)
    page = [asyncssh.SFTPName(b"f%03d" % i, longname=b"-rw-r--r-- 1 0 0 0 Jan  1 00:00 f%03d" % i,
                              attrs=attrs) for i in range(1000)]
    sent = {}

    async def readdir(handler, packet):
        handle = packet.get_string()
        listing = (id(handler), handle)
        done = sent.get(listing, 0)
        if done >= count:
            held = handler._dir_handles.get(handle) if ARGS.endless_dir is not None else None
            if held:
                names = list(held)
                held.clear()
                return names, False
            raise asyncssh.SFTPEOFError
        sent[listing] = done + len(page)
        return page[:count - done], False

    sftp.SFTPServerHandler._packet_handlers[sftp.FXP_READDIR] = readdir


async def main():
    server = await asyncssh.create_server(
        Server, "127.0.0.1", ARGS.port,
        server_host_keys=[ARGS.host_key],
        sftp_factory=SFTPServer,
        allow_scp=False,
    )
    print("READY", server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    if ARGS.many_entries:
        list_many_entries(ARGS.many_entries)
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
