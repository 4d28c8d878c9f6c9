#pragma once

#include "runner/trust/ServerCertificate.h"

#include <QString>

#include <vector>

typedef void CURL;

namespace mb {

struct CertificateBundle;

// What a TLS connection asks of its client during the handshake; called on
// the thread that drives the transfer, never through an exception.
class TlsJudge {
public:
    virtual ~TlsJudge() = default;
    // The server's certificate, the certificates it sent along, the host the
    // connection was made for (as its URL names it) and the address it answers
    // from: whether to go on. Runs inside the handshake, before the client
    // sends anything else (credentials included).
    virtual bool judgeServer(const ServerCertificate& cert, const std::vector<ServerCertificate>& sent,
                             const QString& host, const QString& peerAddress) = 0;
    // A TLS alert sent (remote false) or received, other than the closing one.
    virtual void alert(int code, bool fatal, bool remote) = 0;
    // A handshake ended with this protocol version (TLS1_2_VERSION and so on).
    virtual void handshakeDone(int version) = 0;
    // The client certificate with its key to offer when the server asks; null for none.
    virtual const CertificateBundle* clientCertificate() const = 0;
};

// What a TLS alert code means, in OpenSSL's words ("handshake failure").
QString tlsAlertText(int code);

// The one TLS hook of the clients that speak TLS through libcurl: every
// connection of the handle (control and data connections alike) offers TLS
// 1.2 or later only, judges the server's certificate through judge inside the
// handshake (libcurl's own check is left off: judge decides), offers the
// client certificate, and reports alerts and the negotiated version. Each
// connection is judged for the host of the URL it is made for, read when the
// connection is made: a handle that is sent elsewhere later (another URL, a
// retry at another host) has each new connection judged for its own host.
// judge must outlive the handle's connections.
void installTlsHook(CURL* easy, TlsJudge& judge);

} // namespace mb
