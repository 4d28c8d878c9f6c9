#include "runner/clients/http/HttpConnection.h"

#include "runner/clients/LocalSource.h"
#include "runner/clients/NetworkTimeout.h"
#include "runner/clients/SendQueue.h"
#include "runner/clients/TransferError.h"
#include "runner/trust/CertificateTrust.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

namespace mb {

namespace {

// Answers are small (status, a listing page): a receive buffer of this size
// takes any in a few reads without a large allocation per request.
constexpr long kReceiveBuffer = 64 * 1024;
// A body read from a file goes in blocks of this size.
constexpr long kUploadBuffer = 512 * 1024;
// A body smaller than this leaves in the same write as the request's header
// (libcurl does that for a body it is handed whole); a larger one is read
// block by block while it is sent.
constexpr qint64 kInlineBody = 64 * 1024;
// The longest wait for an answer between looks at the abort and the window.
// libcurl's timers are exact for HTTP and an answer ends a wait at once, so
// no shorter wait is needed; waking every millisecond while a server works
// takes the processor from it.
constexpr std::chrono::milliseconds kLongestWait(20);
// libcurl would drop a connection idle for two minutes and make a new one.
constexpr long kNeverTooOld = 10L * 365 * 24 * 3600;

struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool HttpResponse::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<qint64> HttpResponse::contentLength() const {
    bool ok = false;
    const qint64 n = header("Content-Length").trimmed().toLongLong(&ok);
    return ok && n >= 0 ? std::optional<qint64>(n) : std::nullopt;
}

namespace {

// A header name: one or more of the characters a token may hold.
bool isHeaderName(const QByteArray& name) {
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void readHttpHeaderLine(HttpResponse& response, QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const bool folded = line.startsWith(' ') || line.startsWith('\t');
    const bool continues = response.folds;
    response.folds = false;
    if (line.startsWith("HTTP/")) {
        response.headers.clear();
        const QList<QByteArray> words = line.split(' ');
        response.status = words.value(1).toLong();
        const qsizetype second = line.indexOf(' ', line.indexOf(' ') + 1);
        response.reason = second < 0 ? QByteArray() : line.mid(second + 1).trimmed();
    } else if (folded) {
        if (!continues)
            return;
        QByteArray& value = response.headers.last().second;
        if (const QByteArray more = line.trimmed(); !more.isEmpty())
            value = value.isEmpty() ? more : value + ' ' + more;
        response.folds = true;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0 && isHeaderName(line.left(colon))) {
        response.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        response.folds = true;
    }
}

// What one request reads, sends and gathers while it runs.
struct HttpConnection::Exchange {
    HttpConnection* self = nullptr;
    const HttpRequest* request = nullptr;
    const Progress* progress = nullptr;
    HttpResponse response;
    std::unique_ptr<LocalReader> source;
    std::unique_ptr<curl_slist, SlistFree> headers;
    qint64 sent = 0;  // body bytes handed to libcurl
    qint64 total = 0; // body bytes to send
    QByteArray inlineBody; // a small source file's bytes, sent with the header
    std::exception_ptr error;
    bool tooLarge = false;
    std::array<char, CURL_ERROR_SIZE> errorText{};

    void openSource(qint64 skip) {
        source = std::make_unique<LocalReader>(request->sourceFile, request->sourceOffset + skip);
        sent = skip;
    }

    // Reads what is left of the source into inlineBody, as one block. False
    // when that failed (or the progress stopped it): error holds why, and the
    // request is sent as one whose body cannot be read, as a larger one would be.
    bool readSourceWhole() {
        try {
            inlineBody.resize(qsizetype(total));
            qint64 at = 0;
            while (at < total) {
                const qint64 n = source->read(inlineBody.data() + at, total - at);
                if (n <= 0)
                    throw TransferError(teLocalRead, request->sourceFile + QStringLiteral(": the file shrank"));
                at += n;
            }
            sent = at;
            if (progress && *progress)
                (*progress)(total, sent);
            return true;
        } catch (...) {
            error = std::current_exception();
            inlineBody.clear();
            return false;
        }
    }
};

HttpConnection::HttpConnection(CertificateTrust& trust) : trust_(trust) {}

HttpConnection::~HttpConnection() {
    close();
}

void HttpConnection::close() {
    for (CURL* easy : easy_)
        curl_easy_cleanup(easy);
    easy_.clear();
    loop_.reset();
}

void HttpConnection::setCredentials(const QString& user, const QString& password) {
    user_ = user.toUtf8();
    password_ = password.toUtf8();
}

void HttpConnection::ensureHandles(int width) {
    if (!loop_)
        loop_ = std::make_unique<CurlMultiLoop>(kLongestWait);
    while (int(easy_.size()) < width) {
        CURL* easy = curl_easy_init();
        if (easy == nullptr)
            throw TransferError(teConnectionLost, QStringLiteral("libcurl could not be set up"));
        easy_.push_back(easy);
    }
}

size_t HttpConnection::headerLine(char* data, size_t size, size_t count, void* exchange) {
    auto* x = static_cast<Exchange*>(exchange);
    const size_t n = size * count;
    x->self->loop_->progressed();
    readHttpHeaderLine(x->response, QByteArray(data, qsizetype(n)));
    return n;
}

size_t HttpConnection::bodyBytes(char* data, size_t size, size_t count, void* exchange) {
    auto* x = static_cast<Exchange*>(exchange);
    const size_t n = size * count;
    x->self->loop_->progressed();
    if (x->request->bodySink && x->response.ok()) {
        try {
            x->request->bodySink(data, qsizetype(n));
        } catch (...) {
            x->error = std::current_exception();
            return 0;
        }
        return n;
    }
    if (x->response.body.size() + qsizetype(n) > x->request->maxBody) {
        x->tooLarge = true;
        return 0;
    }
    x->response.body.append(data, qsizetype(n));
    return n;
}

size_t HttpConnection::readBody(char* buffer, size_t size, size_t count, void* exchange) {
    auto* x = static_cast<Exchange*>(exchange);
    if (x->error)
        return CURL_READFUNC_ABORT;
    try {
        qint64 n = 0;
        if (x->source) {
            n = x->source->read(buffer, qint64(size * count));
        } else {
            n = std::min<qint64>(qint64(size * count), x->request->body.size() - x->sent);
            if (n > 0)
                std::memcpy(buffer, x->request->body.constData() + x->sent, size_t(n));
        }
        if (n > 0) {
            x->sent += n;
            x->self->loop_->progressed();
            if (x->progress && *x->progress)
                (*x->progress)(x->total, x->sent);
        }
        return size_t(std::max<qint64>(n, 0));
    } catch (...) {
        x->error = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

// libcurl sends a request again on a new connection when a kept one turns
// out to be closed: the body starts over.
int HttpConnection::rewindBody(void* exchange, curl_off_t offset, int origin) {
    if (origin != SEEK_SET || offset < 0)
        return CURL_SEEKFUNC_CANTSEEK;
    auto* x = static_cast<Exchange*>(exchange);
    try {
        if (x->source)
            x->openSource(qint64(offset));
        else
            x->sent = std::min<qint64>(qint64(offset), x->request->body.size());
        return CURL_SEEKFUNC_OK;
    } catch (...) {
        return CURL_SEEKFUNC_FAIL;
    }
}

void HttpConnection::prepare(CURL* easy, Exchange& x) {
    const HttpRequest& request = *x.request;
    const bool hasBody = !request.sourceFile.isEmpty() || !request.body.isEmpty() || request.method == "PUT";
    // The bytes of a small body, sent with the header (none: read while sending).
    const QByteArray* inlined = nullptr;
    if (!request.sourceFile.isEmpty()) {
        x.openSource(0);
        x.total = x.source->size() - x.source->position();
        if (x.total > 0 && x.total < kInlineBody && x.readSourceWhole())
            inlined = &x.inlineBody;
    } else {
        x.total = request.body.size();
        if (x.total > 0 && x.total < kInlineBody) {
            x.sent = x.total;
            inlined = &request.body;
        }
    }

    curl_easy_reset(easy);
    const auto add = [&](const QByteArray& line) {
        curl_slist* grown = curl_slist_append(x.headers.get(), line.constData());
        if (grown == nullptr)
            throw TransferError(teConnectionLost, QStringLiteral("out of memory"));
        x.headers.release();
        x.headers.reset(grown);
    };
    bool typed = false;
    for (const QByteArray& h : request.headers) {
        add(h);
        typed = typed || h.toLower().startsWith("content-type:");
    }
    // libcurl would name a body it is handed whole a form's.
    if (inlined && !typed)
        add("Content-Type:");
    // Bodies go at once: no server here waits for a "100 Continue" first.
    add("Expect:");
    const auto limit = networkTimeout();
    curl_easy_setopt(easy, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, x.errorText.data());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mallowbrine");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, x.headers.get());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limit.count()));
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, kNeverTooOld);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    keepSendQueueShort(easy);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpConnection::headerLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpConnection::bodyBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &x);
    trust_.install(easy);
    if (request.basicAuth) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, user_.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password_.constData());
    }
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (inlined) {
        // Handed whole, the body is sent again by libcurl itself when a kept
        // connection turns out closed.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(inlined->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, inlined->constData());
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (hasBody) {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(x.total));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &HttpConnection::readBody);
        curl_easy_setopt(easy, CURLOPT_READDATA, &x);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &rewindBody);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, &x);
        if (request.method != "PUT")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
}

HttpResponse HttpConnection::outcome(CURL* easy, Exchange& x, CURLcode code) {
    if (x.error)
        std::rethrow_exception(x.error);
    const QString url = QString::fromUtf8(x.request->url);
    if (x.tooLarge)
        throw RefusedAnswer(QStringLiteral("The server's answer to %1 is larger than %2 MB: it is refused")
                                .arg(url)
                                .arg(x.request->maxBody / (1024 * 1024)));
    if (code != CURLE_OK) {
        const QString reason = QString::fromUtf8(x.errorText[0] ? x.errorText.data() : curl_easy_strerror(code));
        throw TransferError(code == CURLE_OPERATION_TIMEDOUT ? teTimeout : teConnectionLost,
                            url + QStringLiteral(": ") + reason);
    }
    // A server that answers success before it has the whole body, and
    // closes, makes libcurl stop sending and call the request done: the body
    // was cut off as by a dropped connection. (An error answer is the
    // server's refusal, whatever it read.)
    if (x.total > 0 && x.response.ok()) {
        curl_off_t sent = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        if (sent < x.total)
            throw takenInPart(teConnectionLost, url, qint64(sent), x.total);
    }
    return std::move(x.response);
}

HttpResponse HttpConnection::perform(const HttpRequest& request, const Progress& progress) {
    ensureHandles(1);
    Exchange x;
    x.self = this;
    x.request = &request;
    x.progress = &progress;
    prepare(easy_.front(), x);
    // A stopped request closes its connection; the handle stays usable.
    HttpResponse answer = outcome(easy_.front(), x, loop_->run(easy_.front(), hooks_));
    if (x.total > 0 && progress)
        progress(x.total, x.sent);
    return answer;
}

void HttpConnection::performMany(int width, const NextRequest& next, const Answered& answered) {
    width = std::max(width, 1);
    ensureHandles(width);
    // One place per handle: the request it carries and what it gathers.
    struct Place {
        CURL* easy = nullptr;
        std::size_t index = 0;
        std::optional<HttpRequest> request;
        std::unique_ptr<Exchange> x;
    };
    std::vector<Place> places(static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i].easy = easy_[i];
    std::size_t given = 0;
    const auto placeOf = [&](CURL* easy) -> Place& {
        return *std::find_if(places.begin(), places.end(), [&](const Place& p) { return p.easy == easy; });
    };
    CurlMultiLoop::Batch batch;
    batch.width = width;
    batch.next = [&]() -> CURL* {
        const auto free = std::find_if(places.begin(), places.end(), [](const Place& p) { return !p.x; });
        if (free == places.end())
            return nullptr;
        free->request = next();
        if (!free->request)
            return nullptr;
        free->index = given++;
        free->x = std::make_unique<Exchange>();
        free->x->self = this;
        free->x->request = &*free->request;
        prepare(free->easy, *free->x);
        return free->easy;
    };
    batch.done = [&](CURL* easy, CURLcode code) {
        Place& p = placeOf(easy);
        std::optional<HttpResponse> response;
        std::exception_ptr error;
        try {
            response = outcome(easy, *p.x, code);
        } catch (...) {
            error = std::current_exception();
        }
        p.x.reset();
        p.request.reset();
        answered(p.index, response ? &*response : nullptr, error);
    };
    loop_->runMany(batch, hooks_);
}

} // namespace mb
