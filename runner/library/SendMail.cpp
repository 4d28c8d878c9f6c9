#include "runner/library/SendMail.h"

#include "runner/core/TMF.h"
#include "runner/library/FileOperations.h"
#include "runner/library/MailMessage.h"

#include <QDateTime>
#include <QFileInfo>

#include <curl/curl.h>

#include <memory>

namespace mb::library {

namespace {

constexpr long kConnectTimeoutSeconds = 60;
// A server that stops answering ends the attempt instead of holding the run forever.
constexpr long kStallSeconds = 60;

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

QByteArray serverUrl(const QString& server, int port) {
    QString host = server.trimmed();
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    return QStringLiteral("smtp://%1:%2").arg(host).arg(port & 0xFFFF).toUtf8();
}

bool send(const QString& mFrom, const QString& mTo, const QString& mSubj, const QString& mText,
          const QString& mAtt, const QString& mServer, int mPort, const QString& mAuthUser,
          const QString& mAuthPass) {
    const QList<MailAddress> from = ParseMailAddresses(mFrom);
    const QList<MailAddress> to = ParseMailAddresses(mTo);
    if (to.isEmpty())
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
    if (!mAtt.isEmpty() && FileExists(mAtt)) {
        curl_mimepart* att = curl_mime_addpart(mime.get());
        if (!att || curl_mime_filedata(att, mAtt.toUtf8().constData()) != CURLE_OK ||
            curl_mime_encoder(att, "base64") != CURLE_OK)
            return false;
        // The transport would write such a name raw; a header of our own replaces its one.
        if (const QByteArray disposition = AttachmentDisposition(QFileInfo(mAtt).fileName());
            !disposition.isEmpty()) {
            CurlPtr<curl_slist> partHeaders;
            if (!append(partHeaders, disposition) || curl_mime_headers(att, partHeaders.get(), 1) != CURLE_OK)
                return false;
            partHeaders.release();
        }
    }

    const QByteArray url = serverUrl(mServer, mPort);
    const QByteArray envelopeFrom =
        '<' + (from.isEmpty() ? QByteArray() : from.front().address.toUtf8()) + '>';
    const QByteArray user = mAuthUser.toUtf8();
    const QByteArray pass = mAuthPass.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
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
    return curl_easy_perform(c) == CURLE_OK;
}

} // namespace

bool SendMail(const QString& mFrom, const QString& mTo, const QString& mSubj, const QString& mText,
              const QString& mAtt, const QString& mServer, int mPort, const QString& mAuthUser,
              const QString& mAuthPass) {
    MF().Log(TMF::lvStart, QStringLiteral("Sending email to %1 via %2").arg(mTo, mServer));
    if (send(mFrom, mTo, mSubj, mText, mAtt, mServer, mPort, mAuthUser, mAuthPass)) {
        MF().Log(TMF::lvInfo, QStringLiteral("Email message sent"));
        return true;
    }
    MF().Log(TMF::lvError, QStringLiteral("Error while trying to send email"));
    return false;
}

} // namespace mb::library
