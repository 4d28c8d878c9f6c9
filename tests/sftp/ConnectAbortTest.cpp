// Aborting the run while Open waits for a server that accepted the TCP
// connection but never finishes the SSH handshake.
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace mb;
using namespace sftptest;

namespace {

// A listener on 127.0.0.1 that takes connections and then says nothing, or
// only its version line: the client's handshake waits for the rest.
class StalledServer {
public:
    explicit StalledServer(QByteArray greeting) : greeting_(std::move(greeting)) {
        if (listener_.port() == 0)
            return;
        acceptor_ = std::thread([this] {
            const int c = ::accept(listener_.fd(), nullptr, nullptr);
            if (c < 0)
                return;
            accepted_ = c;
            if (!greeting_.isEmpty())
                (void)!::write(c, greeting_.constData(), size_t(greeting_.size()));
        });
    }
    ~StalledServer() {
        // Ends a pending accept; the accepted connection closes with it.
        ::shutdown(listener_.fd(), SHUT_RDWR);
        if (acceptor_.joinable())
            acceptor_.join();
        if (accepted_ >= 0)
            ::close(accepted_);
    }
    quint16 port() const { return listener_.port(); }

private:
    QByteArray greeting_;
    mbtest::LoopbackListener listener_;
    std::atomic<int> accepted_{-1};
    std::thread acceptor_;
};

// Counts the front's event passes; a click on Abort arrives in one of them.
class ClickingFront : public LogCapture {
public:
    void processEvents() override {
        if (++passes == clickAt)
            MF().Aborted = true;
    }
    int passes = 0;
    int clickAt = -1;
};

constexpr qint64 kPromptMs = 15000; // far below the 60-second connect time-out

} // namespace

TEST(ConnectAbort, EndsAWaitingOpenPromptly) {
    const struct {
        const char* what;
        QByteArray greeting;
        int abortAfterMs; // -1: aborted before Open
    } cases[] = {
        {"silent server, abort while waiting", {}, 300},
        {"version line only, abort while waiting", "SSH-2.0-Stalling_1.0\r\n", 300},
        {"silent server, aborted before", {}, -1},
    };
    DataFolder data;
    ScriptedPrompter prompter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StalledServer server(c.greeting);
        ASSERT_NE(server.port(), 0);
        LogCapture log;
        TSFTPClient client;
        client.setServerAddr(QStringLiteral("127.0.0.1"));
        client.setServerPort(server.port());
        client.setUsername(QStringLiteral("nobody"));
        client.setPassword(QStringLiteral("x"));
        if (c.abortAfterMs < 0)
            MF().Aborted = true;
        QElapsedTimer clock;
        clock.start();
        std::thread aborter([&] {
            if (c.abortAfterMs >= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.abortAfterMs));
                MF().Aborted = true;
            }
        });
        const bool opened = client.Open();
        const qint64 took = clock.elapsed();
        aborter.join();
        EXPECT_FALSE(opened);
        EXPECT_LT(took, kPromptMs);
        const QString target = QStringLiteral("sftp://127.0.0.1:%1").arg(server.port());
        EXPECT_TRUE(log.has(TMF::lvStart, QStringLiteral("Connecting to %1...").arg(target)))
            << log.dump().toStdString();
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Could not connect to %1").arg(target)))
            << log.dump().toStdString();
        EXPECT_EQ(log.count(TMF::lvError), 1) << log.dump().toStdString();
        EXPECT_TRUE(prompter.keys.empty()) << "no key was offered";
    }
}

// In the window the Abort button is only seen while the front handles its
// events: the wait for the server gives it that chance.
TEST(ConnectAbort, TheFrontSeesTheAbortButtonWhileConnecting) {
    DataFolder data;
    ScriptedPrompter prompter;
    StalledServer server({});
    ASSERT_NE(server.port(), 0);
    ClickingFront front;
    MF().SyncUI = true;
    front.clickAt = 5;
    TSFTPClient client;
    client.setServerPort(server.port());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.Open());
    EXPECT_LT(clock.elapsed(), kPromptMs);
    EXPECT_GE(front.passes, front.clickAt);
    EXPECT_TRUE(front.has(TMF::lvError,
                          QStringLiteral("Could not connect to sftp://127.0.0.1:%1").arg(server.port())))
        << front.dump().toStdString();
    MF().SyncUI = false;
}
