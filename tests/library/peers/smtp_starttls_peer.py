"""A mail server on 127.0.0.1 that offers STARTTLS and then lets the client
down, for the tests. Writes every command it reads, one a line, to
OUTDIR/commands (AUTH lines with their data cut off).

usage: smtp_starttls_peer.py PORT OUTDIR --deny | --inject CERT KEY

--deny    answers STARTTLS "454 TLS not available due to temporary reason"
          and goes on in clear: whatever the client sends next is recorded.
--inject  answers STARTTLS "220 Ready to start TLS" with a forged reply in
          the same write (as a man in the middle would plant it ahead of
          the handshake), then turns to TLS with CERT and KEY."""

import os
import socket
import ssl
import sys
import threading


def serve(conn, outdir, mode, context):
    log = open(os.path.join(outdir, "commands"), "a", buffering=1)
    stream = conn
    reader = conn.makefile("rb")

    def send(data):
        stream.sendall(data)

    send(b"220 hostile.example ESMTP\r\n")
    while True:
        line = reader.readline()
        if not line:
            return
        text = line.decode("utf-8", "replace").rstrip("\r\n")
        word = text.split(" ")[0].upper()
        log.write((word + " (data cut)" if word == "AUTH" else text) + "\n")
        if word in ("EHLO", "HELO"):
            send(b"250-hostile.example\r\n250-STARTTLS\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n")
        elif word == "STARTTLS" and mode == "--deny":
            send(b"454 TLS not available due to temporary reason\r\n")
        elif word == "STARTTLS":
            send(b"220 Ready to start TLS\r\n250-forged\r\n250 AUTH PLAIN\r\n")
            try:
                stream = context.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                return
            reader = stream.makefile("rb")
        elif word == "AUTH":
            send(b"235 Authentication successful\r\n")
        elif word in ("MAIL", "RCPT", "RSET", "NOOP"):
            send(b"250 OK\r\n")
        elif word == "DATA":
            send(b"354 End data with <CR><LF>.<CR><LF>\r\n")
            while True:
                body = reader.readline()
                if not body or body in (b".\r\n", b".\n"):
                    break
            log.write("(message)\n")
            send(b"250 OK\r\n")
        elif word == "QUIT":
            send(b"221 Bye\r\n")
            return
        else:
            send(b"502 Command not implemented\r\n")


def main():
    port, outdir, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    context = None
    if mode == "--inject":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(8)
    print("ready %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, outdir, mode, context), daemon=True).start()


if __name__ == "__main__":
    main()
