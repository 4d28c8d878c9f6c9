#pragma once

#include "runner/clients/CurlMultiLoop.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mb {

class CertificateTrust;

// One HTTP/1.1 request. The URL is sent as it is: its path and query must be
// percent-encoded already.
struct HttpRequest {
    QByteArray method = "GET";
    QByteArray url;
    QList<QByteArray> headers; // "Name: value" lines besides those the connection adds
    QByteArray body;           // sent when there is no source file (PUT: also when empty)
    QString sourceFile;        // an upload's body: this local file from sourceOffset on
    qint64 sourceOffset = 0;
    bool basicAuth = false;    // sends the connection's user name and password
    // The largest body of an answer kept in the response; a larger one fails
    // the request with a RefusedAnswer as it arrives (a body sink takes any
    // length). A body kept whole is an error page or a short document; a
    // client that reads longer ones asks for more.
    qsizetype maxBody = 1024 * 1024;
    // When set, the body of a 2xx answer goes here as it arrives instead of
    // into the response (which then holds none); what it throws ends the
    // request and is thrown by perform.
    std::function<void(const char* data, qsizetype size)> bodySink;
};

// What came back: the status line's code and words, the last header block
// (names as sent) and the body (HEAD: none).
struct HttpResponse {
    long status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The last header line read was kept as the last header: a folded line
    // after it continues its value.
    bool folds = false;

    bool ok() const { return status >= 200 && status < 300; }
    // A header's value (the name compared without regard to case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The Content-Length when it is a whole number of at least 0.
    std::optional<qint64> contentLength() const;
};

// Takes one line of an answer's header as the server sent it: a status line
// ("HTTP/...") starts the answer again (the lines before it were another
// answer's, "100 Continue" say), "Name: value" adds a header (blanks around the
// value taken off), and a line that starts with a blank (an old-style folded
// line) continues the value of the header before it, joined by one blank.
// Anything else is passed over: a line without a colon, and one whose name is
// not a header name (empty, blanks only, blanks before the colon, blanks or
// control characters inside), with the folded lines after it.
void readHttpHeaderLine(HttpResponse& response, QByteArray line);

// The HTTP side of the WebDAV and S3 clients: one libcurl handle driven by the
// capped multi loop, so connections are kept alive between requests and every
// network wait looks at the abort and lets the window breathe. TLS goes
// through the clients' trust hook (1.2 or later, the server's certificate
// judged inside the handshake, before a request and its credentials are
// sent). The user agent is "Mallowbrine"; redirects are not followed; a
// server that stays silent for the network time-out fails the request.
class HttpConnection {
public:
    // Called once per block of an upload's body read, and once at its end,
    // with the bytes to send and the bytes read so far; may throw to stop.
    using Progress = std::function<void(qint64 total, qint64 current)>;

    // trust judges the certificates of https servers; it must outlive the connection.
    explicit HttpConnection(CertificateTrust& trust);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void setCredentials(const QString& user, const QString& password);
    void setHooks(const CurlMultiLoop::Hooks& hooks) { hooks_ = hooks; }

    // Sends the request and gives the server's answer, whatever its status.
    // Throws TransferError when there is no answer: teAborted, teTimeout,
    // teConnectionLost (the reason from libcurl; also for a success answered
    // before the whole body was sent), teLocalRead from the source.
    HttpResponse perform(const HttpRequest& request, const Progress& progress = {});

    // Several requests at once, each on a kept connection of its own, at
    // most width in flight. next gives the request to send when a place is
    // free (nothing: none now); answered hears each answer as it comes, with
    // the request's place in the order next gave them, and error set instead
    // of a response when there was none (what perform would throw). The run
    // ends when nothing is in flight and next gives nothing. An abort or a
    // time-out throws TransferError, dropping the requests in flight.
    using NextRequest = std::function<std::optional<HttpRequest>()>;
    using Answered = std::function<void(std::size_t index, HttpResponse* response, std::exception_ptr error)>;
    void performMany(int width, const NextRequest& next, const Answered& answered);

    // Closes the kept connections.
    void close();

private:
    struct Exchange;
    static size_t headerLine(char* data, size_t size, size_t count, void* exchange);
    static size_t bodyBytes(char* data, size_t size, size_t count, void* exchange);
    static size_t readBody(char* buffer, size_t size, size_t count, void* exchange);
    static int rewindBody(void* exchange, curl_off_t offset, int origin);
    // The handles for width requests at once, made as needed (the first is the one perform uses).
    void ensureHandles(int width);
    // Sets easy up for the exchange's request.
    void prepare(CURL* easy, Exchange& x);
    // The answer of a finished exchange on easy, or the TransferError it ended with.
    static HttpResponse outcome(CURL* easy, Exchange& x, CURLcode code);

    CertificateTrust& trust_;
    std::unique_ptr<CurlMultiLoop> loop_;
    std::vector<CURL*> easy_;
    CurlMultiLoop::Hooks hooks_;
    QByteArray user_;
    QByteArray password_;
};

} // namespace mb
