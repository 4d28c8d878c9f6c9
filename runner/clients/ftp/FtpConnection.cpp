#include "runner/clients/ftp/FtpConnection.h"

#include "runner/clients/LocalSource.h"
#include "runner/clients/NetworkTimeout.h"
#include "runner/clients/SendQueue.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/ftp/FtpListing.h"
#include "runner/clients/ftp/FtpReplies.h"
#include "runner/trust/CertificateTrust.h"

#include <QDateTime>
#include <QUrl>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace mb {

namespace {

// libcurl's largest receive buffer; uploads read as much at a time.
constexpr long kBufferSize = 512 * 1024;
// libcurl's smallest upload buffer.
constexpr long kSmallestUploadBuffer = 16 * 1024;
// What a download gathers before it writes to the local file: large writes
// save calls, but the page cache takes writes of 128 KiB and more much more
// slowly when memory is short (it hunts for memory in pieces as large).
constexpr size_t kWriteChunk = 64 * 1024;
// libcurl would drop a connection idle for two minutes and make a new one.
constexpr long kNeverTooOld = 10L * 365 * 24 * 3600;

struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

int portOf(const curl_sockaddr* a) {
    if (a->family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&a->addr)->sin_port);
    if (a->family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&a->addr)->sin6_port);
    return -1;
}

QString lastComponent(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString parentOf(const QString& absolutePath) {
    const qsizetype slash = absolutePath.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : absolutePath.left(slash);
}

} // namespace

// What one request gathers while it runs.
struct FtpConnection::Request {
    FtpConnection* self = nullptr;
    QList<QByteArray> lines; // the server's replies
    std::unique_ptr<curl_slist, SlistFree> quote;
    std::exception_ptr error; // thrown by a callback, rethrown after the request
};

FtpConnection::FtpConnection(CertificateTrust& trust) : trust_(trust) {}

FtpConnection::~FtpConnection() {
    reset();
}

void FtpConnection::reset() {
    open_ = false;
    if (easy_)
        curl_easy_cleanup(easy_);
    easy_ = nullptr;
    loop_.reset();
    features_.clear();
    entry_.clear();
}

bool FtpConnection::sendable(const QString& path) {
    return !path.contains(u'\r') && !path.contains(u'\n') && !path.contains(QChar(0)) && path.isValidUtf16();
}

QByteArray FtpConnection::urlPath(const QString& absolutePath, bool folder) {
    QByteArray out = "/%2F";
    const QStringList parts = absolutePath.mid(1).split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += QUrl::toPercentEncoding(parts[i]);
    }
    if (folder && !out.endsWith('/'))
        out += '/';
    return out;
}

QString FtpConnection::absolute(const QString& path) const {
    QString p = path;
    if (!p.startsWith(u'/')) {
        const QString base = entry_.isEmpty() ? QStringLiteral("/") : entry_;
        if (p.isEmpty() || p == u".")
            p = base;
        else
            p = base.endsWith(u'/') ? base + p : base + u'/' + p;
    }
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

size_t FtpConnection::headerLine(char* data, size_t size, size_t count, void* request) {
    auto* r = static_cast<Request*>(request);
    QByteArray line(data, qsizetype(size * count));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    r->self->loop_->progressed();
    if (isFtpReply(line))
        r->self->lastReplyText_ = line;
    r->lines << line;
    return size * count;
}

curl_socket_t FtpConnection::openSocket(void* self, curlsocktype purpose, curl_sockaddr* address) {
    auto* c = static_cast<FtpConnection*>(self);
    // Once logged in, a new connection to the server's port is libcurl
    // making the control connection again after it was lost.
    if (purpose == CURLSOCKTYPE_IPCXN && c->open_ && portOf(address) == c->settings_.port) {
        c->refusedReconnect_ = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

void FtpConnection::prepare(Request& r, const QByteArray& url) {
    r.self = this;
    lastReplyText_.clear();
    curl_easy_reset(easy_);
    QByteArray host = settings_.host.toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    const QByteArray full = scheme_ + "://" + host + ':' + QByteArray::number(settings_.port) + url;
    const auto limit = networkTimeout();
    curl_easy_setopt(easy_, CURLOPT_URL, full.constData());
    curl_easy_setopt(easy_, CURLOPT_USERNAME, settings_.user.toUtf8().constData());
    curl_easy_setopt(easy_, CURLOPT_PASSWORD, settings_.password.toUtf8().constData());
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(easy_, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    if (!settings_.passive)
        curl_easy_setopt(easy_, CURLOPT_FTPPORT, "-");
    if (settings_.tls) {
        curl_easy_setopt(easy_, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(easy_, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        trust_.install(easy_);
        // Servers that want each data connection to resume the control
        // connection's session hand out TLS 1.3 tickets that serve once, and
        // libcurl picks up no new ticket on an upload's data connection: the
        // next one would be refused. TLS 1.2 sessions serve any number.
        curl_easy_setopt(easy_, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    }
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(limit.count()));
    curl_easy_setopt(easy_, CURLOPT_ACCEPTTIMEOUT_MS, long(limit.count()));
    curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    curl_easy_setopt(easy_, CURLOPT_MAXAGE_CONN, kNeverTooOld);
    // Each data connection goes to the control connection's address with a
    // port of its own, and libcurl keeps a name-cache entry for each pair,
    // looked through in full before every new one: thousands of files would
    // make that slow. The address is a number already; nothing is looked up.
    curl_easy_setopt(easy_, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &FtpConnection::openSocket);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &FtpConnection::headerLine);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &r);
}

void FtpConnection::perform(Request& r, const QString& what) {
    if (!easy_ || !loop_)
        throw TransferError(teConnectionLost, QStringLiteral("not connected"));
    refusedReconnect_ = false;
    CURLcode code = CURLE_OK;
    try {
        code = loop_->run(easy_, hooks_);
    } catch (const TransferError&) {
        open_ = false;
        throw;
    }
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &lastReply_);
    if (r.error) {
        try {
            std::rethrow_exception(r.error);
        } catch (const TransferError& e) {
            if (e.fatal())
                open_ = false;
            throw;
        }
    }
    if (code != CURLE_OK)
        failed(code, what);
}

void FtpConnection::failed(CURLcode code, const QString& what) {
    const QString reason = lastReplyText_.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code))
                                                    : QString::fromUtf8(lastReplyText_);
    const QString detail = what + QStringLiteral(": ") + reason;
    if (refusedReconnect_) {
        open_ = false;
        throw TransferError(teConnectionLost, what + QStringLiteral(": the connection was lost"));
    }
    // The codes that leave the control connection as it was: libcurl keeps
    // it, and so does the session.
    switch (code) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
        throw TransferError(teRemoteNotFound, detail);
    case CURLE_REMOTE_ACCESS_DENIED:
        throw TransferError(lastReply_ == 530 ? teRemoteDenied : teRemoteFailure, detail);
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_BAD_DOWNLOAD_RESUME:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    // A final reply that is no success ("451 local error" after STOR, "426"
    // after RETR, a 4xx or 5xx after a listing) ends only the transfer.
    case CURLE_PARTIAL_FILE:
        throw TransferError(teRemoteFailure, detail);
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        open_ = false;
        throw TransferError(teTimeout, detail);
    default:
        open_ = false;
        throw TransferError(teConnectionLost, detail);
    }
}

bool FtpConnection::missingReply() const {
    return lastReply_ == 550 || lastReply_ == 450 || lastReply_ == 553;
}

void FtpConnection::open(const Settings& settings, const CurlMultiLoop::Hooks& hooks) {
    reset();
    settings_ = settings;
    hooks_ = hooks;
    scheme_ = settings.tls && settings.implicitTls ? "ftps" : "ftp";
    if (!sendable(settings.user) || !sendable(settings.password) || !sendable(settings.host))
        throw TransferError(teBadPath, QStringLiteral("the user name or password holds a line break"));
    loop_ = std::make_unique<CurlMultiLoop>();
    easy_ = curl_easy_init();
    if (!easy_)
        throw TransferError(teConnectionLost, QStringLiteral("libcurl could not be set up"));
    try {
        Request r;
        prepare(r, "/");
        r.quote.reset(curl_slist_append(nullptr, "*FEAT"));
        curl_easy_setopt(easy_, CURLOPT_QUOTE, r.quote.get());
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        perform(r, settings.host);
        features_ = ftpFeatures(r.lines);
        const char* entry = nullptr;
        if (curl_easy_getinfo(easy_, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            entry_ = QString::fromUtf8(entry);
        if (!entry_.startsWith(u'/'))
            entry_ = QStringLiteral("/");
    } catch (...) {
        reset();
        throw;
    }
    open_ = true;
}

void FtpConnection::close() {
    if (open_) {
        try {
            Request r;
            prepare(r, "/");
            // A request that sent no command would start by reading the lines
            // a server sent after its last reply (one line too many), and
            // libcurl (7.88) reads them from a buffer it has freed since, or
            // loops for ever: a NOOP goes first.
            r.quote.reset(curl_slist_append(nullptr, "*NOOP"));
            curl_easy_setopt(easy_, CURLOPT_PREQUOTE, r.quote.get());
            curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
            perform(r, settings_.host);
        } catch (const std::exception&) {
            // A connection that is gone is closed all the same.
        }
    }
    reset();
}

QList<QByteArray> FtpConnection::command(const QList<QByteArray>& commands, const QString& what) {
    Request r;
    prepare(r, "/");
    for (const QByteArray& c : commands) {
        // "*": libcurl would take a refused command for a broken connection
        // and close it; the replies are judged here instead.
        curl_slist* grown = curl_slist_append(r.quote.get(), ('*' + c).constData());
        if (grown == nullptr)
            throw TransferError(teRemoteFailure, what + QStringLiteral(": out of memory"));
        r.quote.release();
        r.quote.reset(grown);
    }
    // After the change of folder that a reused connection may make, so the
    // last replies are theirs.
    curl_easy_setopt(easy_, CURLOPT_PREQUOTE, r.quote.get());
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    perform(r, what);
    // The last final replies answer the commands, one each.
    const QList<QByteArray> finals = ftpFinalReplies(r.lines, commands.size());
    for (const QByteArray& reply : finals) {
        lastReply_ = reply.left(3).toLong();
        if (lastReply_ >= 400)
            throw TransferError(lastReply_ == 530 ? teRemoteDenied : teRemoteFailure,
                                what + QStringLiteral(": ") + QString::fromUtf8(reply));
    }
    if (finals.size() < commands.size())
        throw TransferError(teRemoteFailure, what + QStringLiteral(": the server did not answer"));
    return r.lines;
}

namespace {

void requireSendable(const QString& path) {
    if (!FtpConnection::sendable(path))
        throw TransferError(teBadPath, QStringLiteral("a path holds CR, LF or NUL"));
}

// What a listing's data connection brings goes straight to its reader.
struct ListingFeed {
    FtpListingReader* reader = nullptr;
    std::exception_ptr* error = nullptr;
};

size_t readListing(char* data, size_t size, size_t count, void* feed) {
    auto* f = static_cast<ListingFeed*>(feed);
    const size_t n = size * count;
    try {
        f->reader->feed(data, qsizetype(n));
    } catch (...) {
        *f->error = std::current_exception();
        return 0;
    }
    return n;
}

} // namespace

std::vector<RemoteEntry> FtpConnection::list(const QString& folder) {
    requireSendable(folder);
    const QString path = absolute(folder);
    const bool mlsd = hasFeature(QStringLiteral("MLST"));
    Request r;
    ListingLimit limit(path);
    FtpListingReader reader(mlsd, QDateTime::currentDateTime(), &limit);
    ListingFeed feed{&reader, &r.error};
    prepare(r, urlPath(path, true));
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, mlsd ? "MLSD" : "LIST");
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &readListing);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &feed);
    perform(r, path);
    return reader.finish();
}

std::optional<qint64> FtpConnection::sizeOf(const QString& absolutePath) {
    try {
        return ftpSizeReply(command({"TYPE I", "SIZE " + absolutePath.toUtf8()}, absolutePath));
    } catch (const TransferError& e) {
        if (e.fatal())
            throw;
    }
    return std::nullopt;
}

std::optional<RemoteEntry> FtpConnection::resolveLink(const QString& absolutePath, RemoteEntry entry) {
    // A link is what SIZE finds behind it: a file, or something else.
    entry.kind = RemoteEntry::Kind::Other;
    if (const auto size = sizeOf(absolutePath)) {
        entry.kind = RemoteEntry::Kind::File;
        entry.size = *size;
        entry.hasSize = true;
    }
    return entry;
}

std::optional<RemoteEntry> FtpConnection::stat(const QString& path) {
    requireSendable(path);
    const QString abs = absolute(path);
    if (abs == u"/") {
        RemoteEntry root;
        root.name = abs;
        root.kind = RemoteEntry::Kind::Directory;
        return root;
    }
    std::optional<RemoteEntry> found;
    if (hasFeature(QStringLiteral("MLST"))) {
        QList<QByteArray> lines;
        try {
            lines = command({"MLST " + abs.toUtf8()}, abs);
        } catch (const TransferError& e) {
            if (!e.fatal() && missingReply())
                return std::nullopt;
            throw;
        }
        for (const QByteArray& line : lines)
            if (line.startsWith(' ') && (found = parseMlsxLine(line.mid(1))))
                break;
        if (!found)
            throw TransferError(teRemoteFailure, abs + QStringLiteral(": the server's MLST answer is unreadable"));
    } else {
        const QString name = lastComponent(abs);
        std::vector<RemoteEntry> entries;
        try {
            entries = list(parentOf(abs));
        } catch (const TransferError& e) {
            if (!e.fatal() && e.code() != teBadPath)
                return std::nullopt;
            throw;
        }
        for (RemoteEntry& e : entries)
            if (e.name == name) {
                found = std::move(e);
                break;
            }
        if (!found)
            return std::nullopt;
    }
    found->name = lastComponent(abs);
    if (found->kind == RemoteEntry::Kind::Link)
        return resolveLink(abs, std::move(*found));
    // Facts without a size: SIZE may tell it.
    if (found->kind == RemoteEntry::Kind::File && !found->hasSize)
        if (const auto size = sizeOf(abs)) {
            found->size = *size;
            found->hasSize = true;
        }
    return found;
}

void FtpConnection::makeDirectory(const QString& path) {
    requireSendable(path);
    const QString abs = absolute(path);
    command({"MKD " + abs.toUtf8()}, abs);
}

void FtpConnection::removeFile(const QString& path) {
    requireSendable(path);
    const QString abs = absolute(path);
    command({"DELE " + abs.toUtf8()}, abs);
}

void FtpConnection::removeDirectory(const QString& path) {
    requireSendable(path);
    const QString abs = absolute(path);
    command({"RMD " + abs.toUtf8()}, abs);
}

void FtpConnection::rename(const QString& from, const QString& to) {
    requireSendable(from);
    requireSendable(to);
    const QString a = absolute(from), b = absolute(to);
    // Most servers replace what RNTO names; a rename here never does.
    if (stat(b))
        throw TransferError(teRemoteFailure, b + QStringLiteral(": exists"));
    command({"RNFR " + a.toUtf8(), "RNTO " + b.toUtf8()}, a);
}

namespace {

struct UploadState {
    LocalReader* source;
    const BlockMoved* moved;
    std::exception_ptr* error;
};

size_t readSource(char* buffer, size_t size, size_t count, void* state) {
    auto* s = static_cast<UploadState*>(state);
    try {
        const qint64 n = s->source->read(buffer, qint64(size * count));
        if (n > 0)
            (*s->moved)(n);
        return size_t(n);
    } catch (...) {
        *s->error = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

// A download's bytes, gathered into large writes.
struct DownloadState {
    DownloadSink* target;
    const BlockMoved* moved;
    std::exception_ptr* error;
    qint64 position;
    bool opened = false;
    std::vector<char> pending;

    void open() {
        if (!opened) {
            target->opened();
            opened = true;
        }
    }
    void write(const char* data, size_t n) {
        target->write(position, data, qint64(n));
        position += qint64(n);
        (*moved)(qint64(n));
    }
    // Whole chunks go out as they come, without a copy; the rest is gathered.
    void take(const char* data, size_t n) {
        while (n > 0) {
            if (pending.empty() && n >= kWriteChunk) {
                write(data, kWriteChunk);
                data += kWriteChunk;
                n -= kWriteChunk;
                continue;
            }
            const size_t part = std::min(n, kWriteChunk - pending.size());
            pending.insert(pending.end(), data, data + part);
            data += part;
            n -= part;
            if (pending.size() == kWriteChunk)
                flush();
        }
    }
    void flush() {
        if (pending.empty())
            return;
        write(pending.data(), pending.size());
        pending.clear();
    }
};

size_t writeTarget(char* data, size_t size, size_t count, void* state) {
    auto* s = static_cast<DownloadState*>(state);
    const size_t n = size * count;
    try {
        s->open();
        s->take(data, n);
        return n;
    } catch (...) {
        *s->error = std::current_exception();
        return 0;
    }
}

} // namespace

void FtpConnection::upload(LocalReader& source, const QString& path, qint64 offset, bool truncate, unsigned,
                           const BlockMoved& moved) {
    requireSendable(path);
    const QString abs = absolute(path);
    Request r;
    UploadState state{&source, &moved, &r.error};
    prepare(r, urlPath(abs, false));
    const qint64 left = source.size() - source.position();
    // libcurl takes its buffers anew for each transfer: buffers of half a
    // megabyte for a file of a few kilobytes cost more than sending it (the
    // memory goes back to the system and comes again, page by page, for every
    // file). Control replies fit the default receive buffer.
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, long(CURL_MAX_WRITE_SIZE));
    curl_easy_setopt(easy_, CURLOPT_UPLOAD_BUFFERSIZE,
                     long(std::clamp<qint64>(left, kSmallestUploadBuffer, kBufferSize)));
    curl_easy_setopt(easy_, CURLOPT_UPLOAD, 1L);
    // The data connection that the upload opens sends its bytes as they are
    // written; downloads and the control connection keep the system's ways.
    keepSendQueueShort(easy_);
    curl_easy_setopt(easy_, CURLOPT_INFILESIZE_LARGE, curl_off_t(left));
    curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &readSource);
    curl_easy_setopt(easy_, CURLOPT_READDATA, &state);
    if (!truncate)
        curl_easy_setopt(easy_, CURLOPT_APPEND, 1L);
    // A server that stops reading, closes the data connection and reports
    // the transfer done leaves what was sent last in the system's buffers,
    // unread: only the length it stored tells. SIZE asks for it in the same
    // exchange ("*": a refusal does not fail the upload).
    const bool verify = hasFeature(QStringLiteral("SIZE"));
    if (verify) {
        r.quote.reset(curl_slist_append(nullptr, ("*SIZE " + abs.toUtf8()).constData()));
        curl_easy_setopt(easy_, CURLOPT_POSTQUOTE, r.quote.get());
    }
    perform(r, abs);
    const qint64 before = truncate ? 0 : offset;
    if (verify)
        if (const auto stored = ftpSizeReply(ftpFinalReplies(r.lines, 1)); stored && *stored < before + left)
            throw takenInPart(teRemoteFailure, abs, std::max<qint64>(0, *stored - before), left);
}

void FtpConnection::download(const QString& path, qint64 offset, qint64 size, DownloadSink& target,
                             const BlockMoved& moved) {
    requireSendable(path);
    const QString abs = absolute(path);
    Request r;
    DownloadState state{&target, &moved, &r.error, offset, false, {}};
    state.pending.reserve(kWriteChunk);
    prepare(r, urlPath(abs, false));
    // No SIZE before RETR (a round trip per file): the file ends where the
    // server closes the data connection, and the caller, who knows its length
    // from the listing, tells a file cut short. (libcurl's own check of a
    // length from SIZE would close the control connection along with the
    // transfer.) A resumed download says where it starts by REST, which
    // then comes right before RETR.
    curl_easy_setopt(easy_, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    if (offset > 0) {
        r.quote.reset(curl_slist_append(nullptr, ("REST " + QByteArray::number(offset)).constData()));
        curl_easy_setopt(easy_, CURLOPT_PREQUOTE, r.quote.get());
    }
    // Without a listed length, SIZE is asked once the file has come, in the
    // same exchange ("*": a refusal does not fail the download).
    std::unique_ptr<curl_slist, SlistFree> after;
    if (size < 0) {
        after.reset(curl_slist_append(nullptr, ("*SIZE " + abs.toUtf8()).constData()));
        curl_easy_setopt(easy_, CURLOPT_POSTQUOTE, after.get());
    }
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &writeTarget);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &state);
    perform(r, abs);
    const qint64 received = state.position + qint64(state.pending.size()) - offset;
    // Without SIZE, the length many servers give in their opening reply
    // ("150 ... (N bytes)") is what tells a file cut short by the server.
    const std::optional<qint64> announced = offset == 0 ? ftpAnnouncedSize(r.lines) : std::nullopt;
    if (announced && received != *announced)
        throw endedEarly(abs, received, *announced);
    // Nobody else said how long the file is: the answer to SIZE does.
    if (!announced && size < 0)
        if (const auto whole = ftpSizeReply(ftpFinalReplies(r.lines, 1)); whole && offset + received < *whole)
            throw endedEarly(abs, received, *whole - offset);
    // An empty file sends no bytes; it is open all the same.
    state.open();
    state.flush();
}

} // namespace mb
