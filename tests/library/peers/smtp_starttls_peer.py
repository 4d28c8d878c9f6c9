"""A mail server on 127.0.0.1 that answers each connection by a plan, for the
tests of how the client treats STARTTLS. Writes every command it reads to
OUTDIR/commands, one a line, as "N:tls COMMAND" or "N:clear COMMAND" (N the
connection, counted from 1; AUTH lines with their data cut off; a message as
"(message)"), and "N:offered" when the connection's EHLO listed STARTTLS.

usage: smtp_starttls_peer.py PORT OUTDIR PLAN [CERT KEY [FILE]]
(CERT and KEY "-" when no connection turns to TLS)

PLAN names what each connection does, separated by commas; the last one
serves every further connection:

tls       offers STARTTLS, starts TLS with CERT and KEY, and takes the login
          and the message.
plain     offers no STARTTLS and takes the login and the message in clear.
helo      refuses EHLO ("502"), takes HELO, then the message in clear.
busy      answers EHLO "421 Try again later" and closes.
mute      answers the greeting and EHLO (no STARTTLS), then reads on and
          answers nothing more.
deny      offers STARTTLS and answers it "454 TLS not available due to
          temporary reason", then goes on in clear: whatever the client sends
          next is recorded.
deny554   as deny, with "554 Transaction failed".
inject    offers STARTTLS and answers it "220 Ready to start TLS" with a forged
          reply in the same write (as a man in the middle would plant it ahead
          of the handshake), then turns to TLS with CERT and KEY.
shrink    as plain, and cuts FILE to half its size when the message's DATA
          comes, before it answers.
grow      as plain, and appends to FILE when the message's DATA comes.

The first attachment of each message that arrives whole is written to
OUTDIR/attachment-N."""

import email
import os
import socket
import ssl
import sys
import threading

lock = threading.Lock()


def serve(conn, number, mode, outdir, context, changed):
    try:
        converse(conn, number, mode, outdir, context, changed)
    finally:
        # The connection ends here, whatever still refers to the socket.
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def converse(conn, number, mode, outdir, context, changed):
    log = open(os.path.join(outdir, "commands"), "a", buffering=1)
    stream = conn
    reader = conn.makefile("rb")
    secure = False

    def note(text):
        with lock:
            log.write("%d:%s\n" % (number, text))

    def send(data):
        stream.sendall(data)

    send(b"220 scripted.example ESMTP\r\n")
    while True:
        line = reader.readline()
        if not line:
            return
        text = line.decode("utf-8", "replace").rstrip("\r\n")
        word = text.split(" ")[0].upper()
        note(("tls " if secure else "clear ") + (word + " (data cut)" if word == "AUTH" else text))
        if word == "EHLO" and mode == "busy":
            send(b"421 Try again later\r\n")
            return
        if word == "EHLO" and mode == "helo":
            send(b"502 Command not implemented\r\n")
        elif word in ("EHLO", "HELO"):
            offer = mode in ("tls", "deny", "deny554", "inject") and not secure
            if offer:
                note("offered")
            send(b"250-scripted.example\r\n" + (b"250-STARTTLS\r\n" if offer else b"") +
                 b"250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n")
        elif mode == "mute":
            pass
        elif word == "STARTTLS" and mode == "deny":
            send(b"454 TLS not available due to temporary reason\r\n")
        elif word == "STARTTLS" and mode == "deny554":
            send(b"554 Transaction failed\r\n")
        elif word == "STARTTLS":
            send(b"220 Ready to start TLS\r\n" + (b"250-forged\r\n250 AUTH PLAIN\r\n" if mode == "inject" else b""))
            try:
                stream = context.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                return
            reader = stream.makefile("rb")
            secure = True
        elif word == "AUTH":
            # The credentials follow on lines of their own unless they came
            # with the command: one for PLAIN, two for LOGIN.
            words = text.split(" ")
            steps = 0 if len(words) > 2 else (2 if words[1].upper() == "LOGIN" else 1)
            for _ in range(steps):
                send(b"334 \r\n")
                reader.readline()
            send(b"235 Authentication successful\r\n")
        elif word in ("MAIL", "RCPT", "RSET", "NOOP"):
            send(b"250 OK\r\n")
        elif word == "DATA":
            if mode == "shrink":
                os.truncate(changed, os.path.getsize(changed) // 2)
            elif mode == "grow":
                with open(changed, "ab") as f:
                    f.write(b"added while the mail was on its way")
            send(b"354 End data with <CR><LF>.<CR><LF>\r\n")
            content = b""
            while True:
                body = reader.readline()
                if not body:
                    return
                if body in (b".\r\n", b".\n"):
                    break
                content += body
            note(("tls " if secure else "clear ") + "(message)")
            for part in email.message_from_bytes(content).walk():
                if part.get_filename() is not None:
                    with open(os.path.join(outdir, "attachment-%d" % number), "wb") as f:
                        f.write(part.get_payload(decode=True) or b"")
                    break
            send(b"250 OK\r\n")
        elif word == "QUIT":
            send(b"221 Bye\r\n")
            return
        else:
            send(b"502 Command not implemented\r\n")


def main():
    port, outdir, plan = int(sys.argv[1]), sys.argv[2], sys.argv[3].split(",")
    context = None
    if len(sys.argv) > 5 and sys.argv[4] != "-":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
    changed = sys.argv[6] if len(sys.argv) > 6 else None
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(8)
    print("ready %d" % server.getsockname()[1], flush=True)
    number = 0
    while True:
        conn, _ = server.accept()
        number += 1
        mode = plan[min(number, len(plan)) - 1]
        threading.Thread(target=serve, args=(conn, number, mode, outdir, context, changed), daemon=True).start()


if __name__ == "__main__":
    main()
