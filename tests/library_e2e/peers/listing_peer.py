#!/usr/bin/python3
"""An SFTP server on 127.0.0.1 whose listing of one folder is made up, so that
a test chooses every column of the entries: names, sizes, times, permissions,
owners and groups. Everything else is served from a real folder.

usage: listing_peer.py PORT HOST_KEY ROOT LISTING_JSON PASSWORD

LISTING_JSON: {"folder": "/list", "entries": [{"name": ..., "size": ...,
"mtime": seconds since the epoch, "mode": st_mode with the type bits,
"owner": ..., "group": ...}, ...]}. Any user name logs in with PASSWORD.
PORT 0 takes a free port. Prints "READY <port>" once it listens."""
import asyncio
import json
import stat
import sys
import warnings

warnings.simplefilter("ignore")
import asyncssh  # noqa: E402

PORT, HOST_KEY, ROOT, LISTING, PASSWORD = sys.argv[1:6]
with open(LISTING, encoding="utf-8") as f:
    SPEC = json.load(f)


def made_up_entries():
    names = []
    for e in SPEC["entries"]:
        name = e["name"].encode("utf-8")
        attrs = asyncssh.SFTPAttrs(size=e["size"], uid=0, gid=0, permissions=e["mode"],
                                   atime=e["mtime"], mtime=e["mtime"], nlink=1)
        # Owner and group reach the client only through the long name.
        longname = "{} {:>4} {:8} {:8} {:>8} Jan  1  2000 ".format(
            stat.filemode(e["mode"]), 1, e["owner"], e["group"], e["size"]).encode("utf-8") + name
        names.append(asyncssh.SFTPName(name, longname, attrs))
    return names


class Server(asyncssh.SSHServer):
    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, password):
        return password == PASSWORD


class SFTPServer(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=ROOT.encode())

    def listdir(self, path):
        if path.rstrip(b"/") == SPEC["folder"].encode().rstrip(b"/"):
            return made_up_entries()
        return super().listdir(path)


async def main():
    # Clients read owner and group names from the long names of OpenSSH
    # servers only, so the server introduces itself as one.
    server = await asyncssh.create_server(Server, "127.0.0.1", int(PORT), server_host_keys=[HOST_KEY],
                                 sftp_factory=SFTPServer, allow_scp=False, server_version="OpenSSH_9.2")
    print("READY", server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
