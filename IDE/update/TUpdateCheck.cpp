/*
 * Runs one version query. start sends the GET and arms a single-shot timer, and body bytes gather
 * in fBody as they arrive. The reply's finished signal, the timer and a rejected address all end
 * in finish, which emits answered at most once. fDone guards that single answer and makes every
 * later event a no-op.
 */
#include "IDE/update/TUpdateCheck.h"

#include "IDE/core/UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace mb {

TUpdateCheck::TUpdateCheck(QObject* parent) : QObject(parent), fManager(new QNetworkAccessManager(this)) {
    fTimeout.setSingleShot(true);
    fTimeout.setTimerType(Qt::PreciseTimer);
    connect(&fTimeout, &QTimer::timeout, this, [this] {
        // Aborting can bring replyFinished in as well; either path answers the unknown version,
        // and fDone lets only the first through.
        if (fReply)
            fReply->abort();
        finish(unknownVersion());
    });
}

TUpdateCheck::~TUpdateCheck() {
    // Set before the abort, so nothing reaching finish or replyFinished from here emits answered
    // from an object being destroyed.
    fDone = true;
    if (fReply) {
        fReply->disconnect(this);
        fReply->abort();
    }
}

void TUpdateCheck::start(const QString& versionUrl) {
    if (!isWebPageAddress(versionUrl)) {
        // A zero timer owned by this object defers the answer until after start returns, and it
        // never fires once the object is gone.
        QTimer::singleShot(0, this, [this] { finish(unknownVersion()); });
        return;
    }
    QNetworkRequest request{QUrl(versionUrl)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mallowbrine Editor"));
    // fReply is a QPointer, so it reads null once the reply object is deleted.
    fReply = fManager->get(request);
    connect(fReply, &QNetworkReply::readyRead, this, [this] {
        fBody += fReply->readAll();
        // Nothing longer can be a version number: no need to wait for the rest.
        if (fBody.size() > kMaxVersionAnswer) {
            // The flag makes replyFinished treat the cut-off answer as a failure.
            fTooLong = true;
            fReply->abort();
        }
    });
    connect(fReply, &QNetworkReply::finished, this, &TUpdateCheck::replyFinished);
    fTimeout.start(kTimeoutMs);
}

void TUpdateCheck::replyFinished() {
    if (!fReply)
        return;
    QNetworkReply* reply = fReply;
    // Clearing fReply first keeps the timeout and the destructor from aborting this reply again;
    // deleteLater lets it live until this slot returns.
    fReply = nullptr;
    reply->deleteLater();
    if (fDone)
        return;
    // This picks up any bytes that readyRead has not already taken.
    fBody += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A body that was cut off, or any network error, gives the unknown version without looking at
    // the status or the body.
    const bool failed = fTooLong || reply->error() != QNetworkReply::NoError;
    finish(failed ? unknownVersion() : versionFromAnswer(status, fBody));
}

void TUpdateCheck::finish(const QString& newest) {
    if (fDone)
        return;
    fDone = true;
    // Stopping the timer keeps the timeout from firing after the answer, although fDone would drop
    // it anyway.
    fTimeout.stop();
    emit answered(newest);
}

} // namespace mb
