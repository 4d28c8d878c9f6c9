// The update check against a version service on 127.0.0.1: the query's
// answers, and the notice the main window shows once per start.
#include "EditorTestSupport.h"

#include "IDE/update/TUpdateCheck.h"
#include "IDE/window/TWorkbookMainForm.h"
#include "shared/version/Version.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace mb;

namespace {

// A version service: each request is answered with the same bytes (the
// connection closed after them, or held open), left hanging, or its
// connection closed without an answer.
class VersionService : public QObject {
    Q_OBJECT
public:
    enum class Mode { Answer, AnswerAndHold, Hang, Close };

    explicit VersionService(Mode mode = Mode::Answer, QByteArray response = {})
        : mode_(mode), response_(std::move(response)) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    static QByteArray http(int status, const QByteArray& body, const char* type = "text/plain") {
        return "HTTP/1.1 " + QByteArray::number(status) + " Whatever\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/version").arg(server_.serverPort()); }
    int requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& seen = pending_[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        ++requests_;
        seen.clear();
        if (mode_ == Mode::Hang)
            return;
        if (mode_ == Mode::Close) {
            socket->abort();
            return;
        }
        socket->write(response_);
        if (mode_ == Mode::Answer)
            socket->disconnectFromHost();
    }

    QTcpServer server_;
    Mode mode_;
    QByteArray response_;
    QHash<QTcpSocket*, QByteArray> pending_;
    int requests_ = 0;
};

// Room beyond the query's own time-out for a machine busy with other work:
// every wait below ends as soon as what it waits for has happened.
constexpr int kBusyMachineMs = 30000;

// The answer of one query, waited for as long as the query may take.
QString ask(const QString& url) {
    TUpdateCheck check;
    QSignalSpy answered(&check, &TUpdateCheck::answered);
    check.start(url);
    if (!answered.wait(TUpdateCheck::kTimeoutMs + kBusyMachineMs))
        return QStringLiteral("<no answer>");
    QTest::qWait(50);
    EXPECT_EQ(answered.count(), 1);
    return answered.first().first().toString();
}

// Records what the desktop was asked to open.
class Browser : public QObject {
    Q_OBJECT
public:
    Browser() {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~Browser() override {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class UpdateNotice : public mbtest::EditorFixture {
protected:
    void TearDown() override {
        window.reset();
        EditorFixture::TearDown();
    }
    void configure(const QString& versionUrl, const QString& downloadUrl) {
        ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/Mallowbrine")));
        ASSERT_TRUE(mbtest::writeFile(
            settingsPath(),
            ("[Update]\nVersionURL=" + versionUrl + "\nDownloadURL=" + downloadUrl + "\n").toUtf8()));
    }
    // Shows the window and waits until its check has answered (or cannot have started).
    void startAndWait() {
        window = std::make_unique<TWorkbookMainForm>();
        window->show();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < TUpdateCheck::kTimeoutMs + kBusyMachineMs &&
               (window->VerTimer->isActive() || window->findChild<TUpdateCheck*>()))
            QTest::qWait(20);
        QTest::qWait(50);
    }

    mbtest::EnvGuard noOverride{"MALLOWBRINE_UPDATE_URL", QByteArray()};
    std::unique_ptr<TWorkbookMainForm> window;
};

} // namespace

TEST(UpdateQuery, AnswersAVersionOnlyForAShortFourNumberBody) {
    struct Case {
        VersionService::Mode mode;
        QByteArray response;
        const char* expected;
    } cases[] = {
        {VersionService::Mode::Answer, VersionService::http(200, "7.1.2.3\n"), "7.1.2.3"},
        {VersionService::Mode::Answer, VersionService::http(200, "0.0.0.0"), "0.0.0.0"},
        {VersionService::Mode::Answer, VersionService::http(404, "7.1.2.3"), "0.0.0.0"},
        {VersionService::Mode::Answer,
         VersionService::http(200, "<html><body>7.1.2.3</body></html>", "text/html"), "0.0.0.0"},
        {VersionService::Mode::Answer, VersionService::http(200, "7.1.2"), "0.0.0.0"},
        {VersionService::Mode::Answer, VersionService::http(200, QByteArray(200, '7')), "0.0.0.0"},
        // Too long even without a length: the query stops reading (the
        // server holds the connection, so no close of its own ends the answer).
        {VersionService::Mode::AnswerAndHold,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(100000, '1'), "0.0.0.0"},
        {VersionService::Mode::Answer, "not http at all\r\n\r\n", "0.0.0.0"},
        {VersionService::Mode::Close, {}, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        VersionService service(c.mode, c.response);
        EXPECT_EQ(ask(service.url()), QString::fromLatin1(c.expected)) << c.response.left(40).toStdString();
        // An answer ends the query; a connection dropped without one the
        // network layer tries again by itself.
        if (c.response.startsWith("HTTP/"))
            EXPECT_EQ(service.requests(), 1) << c.response.left(40).toStdString();
        else
            EXPECT_GE(service.requests(), 1);
    }
    // No address that is not a web address is asked.
    EXPECT_EQ(ask(QStringLiteral("file:///etc/hostname")), "0.0.0.0");
    // Nothing listens.
    const mbtest::ClosedLoopbackPort closed;
    EXPECT_EQ(ask(QStringLiteral("http://127.0.0.1:%1/v").arg(closed.port())), "0.0.0.0");
}

TEST(UpdateQuery, AServiceThatHangsIsGivenUpAfterItsTime) {
    VersionService service(VersionService::Mode::Hang);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ask(service.url()), "0.0.0.0");
    EXPECT_GE(clock.elapsed(), TUpdateCheck::kTimeoutMs - 100);
    EXPECT_EQ(service.requests(), 1);
}

TEST(UpdateQuery, AQueryStillRunningIsAbortedWithItsObject) {
    VersionService service(VersionService::Mode::Hang);
    bool answered = false;
    {
        TUpdateCheck check;
        QObject::connect(&check, &TUpdateCheck::answered, [&] { answered = true; });
        check.start(service.url());
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(), 1, kBusyMachineMs);
    }
    QTest::qWait(100);
    EXPECT_FALSE(answered);
}

TEST_F(UpdateNotice, ShowsForAnyOtherVersionOnceAndOpensTheDownloadPage) {
    struct Case {
        QByteArray answer;
        bool notice;
    } cases[] = {
        {"99.0.0.0", true},
        {"0.0.0.1", true}, // an older version counts as well
        {GetExeVersion().toLatin1(), false},
        {"0.0.0.0", false},
    };
    for (const Case& c : cases) {
        Browser browser;
        VersionService service(VersionService::Mode::Answer, VersionService::http(200, c.answer));
        configure(service.url(), QStringLiteral("https://downloads.example/latest"));
        prompts->updateNotices.clear();
        prompts->updateAnswers = {true};
        startAndWait();
        EXPECT_EQ(service.requests(), 1) << c.answer.toStdString();
        if (c.notice) {
            EXPECT_EQ(prompts->updateNotices, QStringList{updateNoticeText(QString::fromLatin1(c.answer))});
            EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("https://downloads.example/latest")});
        } else {
            EXPECT_TRUE(prompts->updateNotices.isEmpty()) << c.answer.toStdString();
            EXPECT_TRUE(browser.opened.isEmpty());
        }
        // Hidden and shown again, the window asks no more.
        window->hide();
        window->show();
        QTest::qWait(300);
        EXPECT_EQ(service.requests(), 1) << c.answer.toStdString();
        EXPECT_FALSE(window->VerTimer->isActive());
        window.reset();
    }
}

TEST_F(UpdateNotice, CancelAndPagesThatAreNotWebPagesOpenNothing) {
    for (const QString& download : {QStringLiteral("file:///etc/passwd"), QString()}) {
        Browser browser;
        VersionService service(VersionService::Mode::Answer, VersionService::http(200, "99.0.0.0"));
        configure(service.url(), download);
        prompts->updateAnswers = {true};
        startAndWait();
        EXPECT_EQ(prompts->updateNotices.size(), 1);
        EXPECT_TRUE(browser.opened.isEmpty());
        window.reset();
        prompts->updateNotices.clear();
    }
    Browser browser;
    VersionService service(VersionService::Mode::Answer, VersionService::http(200, "99.0.0.0"));
    configure(service.url(), QStringLiteral("https://downloads.example/"));
    prompts->updateAnswers = {false};
    startAndWait();
    EXPECT_EQ(prompts->updateNotices.size(), 1);
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(UpdateNotice, AnEmptyAddressAsksNothing) {
    VersionService service(VersionService::Mode::Answer, VersionService::http(200, "99.0.0.0"));
    configure(QString(), QStringLiteral("https://downloads.example/"));
    startAndWait();
    QTest::qWait(200);
    EXPECT_EQ(service.requests(), 0);
    EXPECT_TRUE(prompts->updateNotices.isEmpty());
    // The environment names the service when the settings do not.
    window.reset();
    mbtest::EnvGuard env("MALLOWBRINE_UPDATE_URL", service.url().toUtf8());
    startAndWait();
    EXPECT_EQ(service.requests(), 1);
    EXPECT_EQ(prompts->updateNotices.size(), 1);
}

#include "UpdateCheckTest.moc"
