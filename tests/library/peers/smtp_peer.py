"""A mail server on 127.0.0.1 for the tests: accepts every message and writes
what it received, parsed by Python's own mail parser, as one JSON file per
message into a folder.

usage: smtp_peer.py PORT OUTDIR [USER PASSWORD] [--tls CERT KEY]
With USER and PASSWORD the server demands authentication. With --tls it offers
STARTTLS with that certificate, and then takes a login only over TLS. Each
login attempt appends a line "login tls=True|False" to OUTDIR/logins; each
message records whether it came over TLS."""

import base64
import email
import email.header
import email.policy
import json
import os
import signal
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value or "")))


class Handler:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.content, policy=email.policy.compat32)
        body, attachments = None, []
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            payload = part.get_payload(decode=True) or b""
            if name is None and body is None and part.get_content_type() == "text/plain":
                body = payload.decode(part.get_content_charset() or "ascii")
            else:
                attachments.append({"filename": name, "type": part.get_content_type(),
                                    "data": base64.b64encode(payload).decode()})
        raw = envelope.content.decode("ascii", "replace")
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": decoded(msg["From"]),
            "to": decoded(msg["To"]),
            "subject": decoded(msg["Subject"]),
            "date": msg["Date"],
            "body": body,
            "attachments": attachments,
            "max_line": max(len(l) for l in raw.split("\r\n")),
            "ascii_only": all(b < 128 for b in envelope.content),
            "tls": session.ssl is not None,
        }
        self.count += 1
        path = os.path.join(self.outdir, "msg-%d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(path + ".tmp", path)
        return "250 OK"


def main():
    args = sys.argv[1:]
    tls = None
    if "--tls" in args:
        i = args.index("--tls")
        tls = args[i + 1:i + 3]
        del args[i:i + 3]
    port, outdir = int(args[0]), args[1]
    kwargs = {}
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        kwargs.update(tls_context=context, require_starttls=False)
    if len(args) > 3:
        user, password = args[2].encode(), args[3].encode()

        def authenticator(server, session, envelope, mechanism, auth_data):
            with open(os.path.join(outdir, "logins"), "a") as f:
                f.write("login tls=%s\n" % (session.ssl is not None))
            ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
            return AuthResult(success=ok, handled=False)

        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=bool(tls))
    controller = Controller(Handler(outdir), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    signal.signal(signal.SIGINT, lambda *a: stop.set())
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    main()
