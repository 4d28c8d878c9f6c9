#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace mb {

// The query behind the update check: one GET to the version service in the
// background, given up after kTimeoutMs; answers once with the newest version,
// "0.0.0.0" when it cannot tell. A query still running when the object goes
// is aborted and answers nothing.
class TUpdateCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 5000;

    explicit TUpdateCheck(QObject* parent = nullptr);
    ~TUpdateCheck() override;

    // Asks the service at versionUrl (http or https); any other address
    // answers "0.0.0.0" at once (from the event loop).
    void start(const QString& versionUrl);

signals:
    void answered(const QString& newest);

private:
    void finish(const QString& newest);
    void replyFinished();

    QNetworkAccessManager* fManager;
    QPointer<QNetworkReply> fReply;
    QTimer fTimeout;
    QByteArray fBody;
    bool fTooLong = false;
    bool fDone = false;
};

} // namespace mb
