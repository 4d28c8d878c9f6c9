#include "runner/library/SendMail.h"

#include "runner/clients/NetworkTimeout.h"
#include "runner/core/TMF.h"
#include "runner/library/FileOperations.h"
#include "runner/library/MailMessage.h"
#include "runner/platform/FileHandle.h"
#include "runner/trust/CertificateTrust.h"

#include <QDateTime>
#include <QFileInfo>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace mb::library {

namespace {

constexpr const char* kFolderName = "SMTPSrvCerts";

// Called by the transfer at least about once a second, also while it waits:
// an aborted run ends the attempt there.
int stopWhenAborted(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return MF().Aborted.load() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
template <typename T> using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// Appends to a curl string list; false when curl runs out of memory.
bool append(CurlPtr<curl_slist>& list, const QByteArray& text) {
    curl_slist* grown = curl_slist_append(list.get(), text.constData());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

// What the connection shows while the message goes out.
struct Session {
    CertificateTrust trust{QLatin1String(kFolderName),
                           [](int level, const QString& text) { MF().Log(level, text); }};
    bool credentialsInClear = false; // AUTH went out before any TLS handshake
    bool startTlsAsked = false;      // the server offered STARTTLS and was asked for it
};

// Sees each command as it goes out.
int watchCommands(CURL* c, curl_infotype type, char* data, size_t size, void* session) {
    auto* s = static_cast<Session*>(session);
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    if (size >= 8 && qstrnicmp(data, "STARTTLS", 8) == 0 && !s->startTlsAsked) {
        s->startTlsAsked = true;
        // The server offered TLS: from here on it is demanded. Its answer is
        // read after this, so a refusal ends the connection there instead of
        // letting the login and the message follow in clear.
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (size >= 4 && qstrnicmp(data, "AUTH", 4) == 0 && s->trust.lastTlsVersion() == 0)
        s->credentialsInClear = true;
    return 0;
}

// The attached file as the message reads it: exactly the size it had when it
// was opened, so a file that grows adds nothing and one that shrinks fails
// the mail instead of cutting the attachment short.
struct Attachment {
    platform::FileHandle file;
    qint64 size = 0;
    qint64 sent = 0;
    QString failure; // why reading stopped
};

size_t readAttachment(char* buffer, size_t size, size_t count, void* arg) {
    auto* a = static_cast<Attachment*>(arg);
    const qint64 want = std::min<qint64>(qint64(size * count), a->size - a->sent);
    if (want <= 0)
        return 0;
    QByteArray chunk;
    if (!a->file.read(want, chunk)) {
        // An abort has its own line.
        if (a->file.error() != platform::FileHandle::kAborted)
            a->failure = a->file.errorText();
        return CURL_READFUNC_ABORT;
    }
    if (chunk.isEmpty()) {
        a->failure = QStringLiteral("the file shrank while it was sent");
        return CURL_READFUNC_ABORT;
    }
    std::memcpy(buffer, chunk.constData(), size_t(chunk.size()));
    a->sent += chunk.size();
    return size_t(chunk.size());
}

void logUnreadable(const QString& path, const QString& why) {
    MF().Log(TMF::lvError, QStringLiteral("The attachment %1 cannot be read: %2").arg(path, why));
}

enum class Opened { Yes, LeftOut, Failed };

// Opens the attachment: only a regular file is read. A name that is no file
// (missing, a folder) leaves the message without it, as does a pipe, a device
// or a socket, with a line that says so; a file that cannot be read fails the
// mail.
Opened openAttachment(Attachment& a, const QString& path) {
    if (path.isEmpty() || !FileExists(path))
        return Opened::LeftOut;
    // Never waits: a named pipe is refused at once, and a file turned into one
    // after the check above is seen on the open file itself.
    if (a.file.open(path, platform::FileHandle::Access::Read)) {
        a.size = a.file.status().size;
        a.file.watchAbort(&MF().Aborted);
        return Opened::Yes;
    }
    switch (a.file.error()) {
    case ENOENT:
    case EISDIR:
        return Opened::LeftOut;
    case platform::FileHandle::kNotARegularFile:
        MF().Log(TMF::lvWarning,
                 QStringLiteral("The attachment %1 is not a regular file: the message is sent without it")
                     .arg(path));
        return Opened::LeftOut;
    default:
        logUnreadable(path, a.file.errorText());
        return Opened::Failed;
    }
}

QByteArray serverUrl(const QString& server, int port) {
    QString host = server.trimmed();
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    return QStringLiteral("smtp://%1:%2").arg(host).arg(port & 0xFFFF).toUtf8();
}

bool send(Session& session, const QString& mFrom, const QString& mTo, const QString& mSubj,
          const QString& mText, const QString& mAtt, const QString& mServer, int mPort,
          const QString& mAuthUser, const QString& mAuthPass) {
    const QList<MailAddress> from = ParseMailAddresses(mFrom);
    const QList<MailAddress> to = ParseMailAddresses(mTo);
    if (to.isEmpty())
        return false;
    Attachment attachment;
    const Opened attached = openAttachment(attachment, mAtt);
    if (attached == Opened::Failed)
        return false;

    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl)
        return false;
    CURL* c = curl.get();

    CurlPtr<curl_slist> rcpt;
    for (const MailAddress& a : to)
        if (!append(rcpt, '<' + a.address.toUtf8() + '>'))
            return false;

    CurlPtr<curl_slist> headers;
    const QByteArray date = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    if (!append(headers, "From: " + FormatAddressHeader(from)) ||
        !append(headers, "To: " + FormatAddressHeader(to)) ||
        !append(headers, "Subject: " + EncodeHeaderText(mSubj)) || !append(headers, "Date: " + date))
        return false;

    CurlPtr<curl_mime> mime(curl_mime_init(c));
    if (!mime)
        return false;
    curl_mimepart* body = curl_mime_addpart(mime.get());
    const QByteArray text = mText.toUtf8();
    if (!body || curl_mime_data(body, text.constData(), static_cast<size_t>(text.size())) != CURLE_OK ||
        curl_mime_type(body, "text/plain; charset=UTF-8") != CURLE_OK ||
        curl_mime_encoder(body, "quoted-printable") != CURLE_OK)
        return false;
    if (attached == Opened::Yes) {
        curl_mimepart* att = curl_mime_addpart(mime.get());
        const QString fileName = QFileInfo(mAtt).fileName();
        if (!att ||
            curl_mime_data_cb(att, attachment.size, &readAttachment, nullptr, nullptr, &attachment) !=
                CURLE_OK ||
            curl_mime_type(att, AttachmentType(fileName).constData()) != CURLE_OK ||
            curl_mime_encoder(att, "base64") != CURLE_OK)
            return false;
        // The transport would write such a name raw; a header of our own replaces its one.
        if (const QByteArray disposition = AttachmentDisposition(fileName); !disposition.isEmpty()) {
            CurlPtr<curl_slist> partHeaders;
            if (!append(partHeaders, disposition) || curl_mime_headers(att, partHeaders.get(), 1) != CURLE_OK)
                return false;
            partHeaders.release();
        } else if (curl_mime_filename(att, fileName.toLatin1().constData()) != CURLE_OK) {
            return false;
        }
    }

    const QByteArray url = serverUrl(mServer, mPort);
    const QByteArray envelopeFrom =
        '<' + (from.isEmpty() ? QByteArray() : from.front().address.toUtf8()) + '>';
    const QByteArray user = mAuthUser.toUtf8();
    const QByteArray pass = mAuthPass.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // STARTTLS whenever the server offers it, before anything else is sent,
    // the certificate judged as the other clients judge theirs; once asked
    // for, TLS is demanded (watchCommands): a server that then refuses it, or
    // whose certificate is not trusted, ends the connection before the login
    // or the message, where a man in the middle would take them. A server
    // that offers no TLS at all is spoken to in clear, as always, on the same
    // connection (HELO when it does not know EHLO).
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    session.trust.install(c);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &watchCommands);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    // A server that stops answering ends the mail instead of holding the run.
    const auto limit = networkTimeout();
    const long stallSeconds = long(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(limit.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &stopWhenAborted);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, envelopeFrom.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    const CURLcode result = curl_easy_perform(c);
    if (!attachment.failure.isEmpty())
        logUnreadable(mAtt, attachment.failure);
    if (session.credentialsInClear)
        MF().Log(TMF::lvWarning,
                 QStringLiteral("The mail server offers no TLS: the password was sent unencrypted"));
    if (result == CURLE_PEER_FAILED_VERIFICATION)
        MF().Log(TMF::lvError,
                 QStringLiteral("The mail server's certificate is not trusted: nothing was sent"));
    else if (result == CURLE_SSL_CONNECT_ERROR ||
             (result != CURLE_OK && session.startTlsAsked && session.trust.lastTlsVersion() == 0))
        MF().Log(TMF::lvError,
                 QStringLiteral("No TLS connection could be made with the mail server: nothing was sent"));
    return result == CURLE_OK;
}

} // namespace

bool SendMail(const QString& mFrom, const QString& mTo, const QString& mSubj, const QString& mText,
              const QString& mAtt, const QString& mServer, int mPort, const QString& mAuthUser,
              const QString& mAuthPass) {
    MF().Log(TMF::lvStart, QStringLiteral("Sending email to %1 via %2").arg(mTo, mServer));
    Session session;
    session.trust.setConnecting(true);
    if (send(session, mFrom, mTo, mSubj, mText, mAtt, mServer, mPort, mAuthUser, mAuthPass)) {
        MF().Log(TMF::lvInfo, QStringLiteral("Email message sent"));
        return true;
    }
    MF().Log(TMF::lvError, QStringLiteral("Error while trying to send email"));
    return false;
}

} // namespace mb::library
