// A server that stalls (its processes stopped with SIGSTOP, as if its machine
// hung) ends every network wait at the time-out with "Error 3", and the
// connection is closed. The time-out is shortened to two seconds here.
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"
#include "runner/dirlist/TDirList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace mb;
using namespace sftptest;

namespace {

// The shortened time-out in milliseconds; waits are accepted from 100 ms below it up to
// kWellBelowDefaultMs.
constexpr qint64 kLimitMs = 2000;
// Far below the 60 seconds the limit is without the test's setting.
constexpr qint64 kWellBelowDefaultMs = 40000;

// Members are built in declaration order and torn down in reverse, so each test gets a fresh data
// folder, log, prompter and remote and local folders.
class StallTest : public ::testing::Test {
protected:
    // The variable is given in whole seconds: 2000 / 1000 gives "2", so a limit that is not a
    // multiple of 1000 would be truncated.
    mbtest::EnvGuard limit{"MALLOWBRINE_NETWORK_TIMEOUT", QByteArray::number(kLimitMs / 1000)};
    DataFolder data;
    LogCapture log;
    // Installed so any trust question during the test is answered from its empty queue.
    ScriptedPrompter prompter;
    mbtest::TempDir remoteDir;
    mbtest::TempDir localDir;
};

} // namespace

TEST_F(StallTest, TransfersAndOperationsOnAStalledServerEndWithError3) {
    SshdPeer peer;
    ASSERT_TRUE(peer.start());
    // 64 MiB, large enough that the transfer is still running when its first progress update
    // arrives.
    const QByteArray body = pattern(64 * 1024 * 1024, 7);
    const QString remote = remoteDir.path();
    const QString local = localDir.path();
    writeText(remote + QStringLiteral("/big.bin"), body);
    writeText(local + QStringLiteral("/up/big.bin"), body);
    // The existing local copy that the download would replace; it is rewritten before every case
    // so its content can be checked afterwards.
    const QString kept = local + QStringLiteral("/keep/big.bin");
    TDirList list;
    const struct {
        const char* what;
        bool stallFirst; // else at the first progress update
        std::function<bool(TSFTPClient&)> call;
        QString failLine; // the operation's own line, if it has one
    } cases[] = {
        {"download",
         false,
         [&](TSFTPClient& c) {
             // Overwrite mode, so the time-out is the only thing that can leave the kept copy
             // unchanged.
             return c.Download(remote + QStringLiteral("/big.bin"), local + QStringLiteral("/keep"), false,
                               feaOverwrite);
         },
         {}},
        {"upload",
         false,
         [&](TSFTPClient& c) {
             return c.Upload(local + QStringLiteral("/up/big.bin"), remote + QStringLiteral("/up"));
         },
         {}},
        {"listing", true, [&](TSFTPClient& c) { return c.ListDir(remote, &list); },
         QStringLiteral("Failed to list directory %1").arg(remote)},
        {"a transfer that waits for its first answer",
         true,
         [&](TSFTPClient& c) {
             // Default arguments, stalled before the call, so the transfer waits for its very
             // first answer.
             return c.Download(remote + QStringLiteral("/big.bin"), local + QStringLiteral("/keep"));
         },
         {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        writeText(kept, "the copy that was there");
        // A new client for every case, because the time-out closed the previous one.
        auto c = openedClient(data, peer);
        ASSERT_TRUE(c) << log.dump().toStdString();
        // Lines from opening the connection are dropped so only the operation's own lines are
        // checked.
        log.clear();
        std::optional<mbtest::Stall> stall;
        if (k.stallFirst)
            stall.emplace(peer.sessionProcesses());
        else
            log.onProgress = [&](int) {
                if (!stall)
                    stall.emplace(peer.sessionProcesses());
            };
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(k.call(*c));
        const qint64 waited = clock.elapsed();
        // The hook captures the loop-local stall by reference, so it is removed before that
        // variable goes out of scope.
        log.onProgress = nullptr;
        EXPECT_TRUE(stall.has_value()) << "the server was stalled";
        // Destroying the Stall before the next case, which opens a new connection to the same
        // peer.
        stall.reset();
        EXPECT_TRUE(log.has(TMF::lvError, QStringLiteral("Error 3"))) << log.dump().toStdString();
        if (!k.failLine.isEmpty()) {
            EXPECT_TRUE(log.has(TMF::lvError, k.failLine)) << log.dump().toStdString();
        }
        // No info line mentioning file(s) may appear for a transfer cut off by the time-out.
        EXPECT_FALSE(log.hasMatch(TMF::lvInfo, QStringLiteral(".*file\\(s\\).*")));
        EXPECT_GE(waited, kLimitMs - 100) << "it waited for the limit";
        EXPECT_LT(waited, kWellBelowDefaultMs) << "the shortened limit, not the default";
        EXPECT_EQ(c->doing, doNothing);
        // The local copy is as it was, with nothing beside it.
        EXPECT_EQ(readText(kept), "the copy that was there");
        // Hidden files are listed too, so a hidden partial file next to big.bin would also fail
        // the check.
        EXPECT_EQ(QDir(local + QStringLiteral("/keep")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("big.bin")});
        // The connection was closed: the next operation fails at once instead of waiting again.
        log.clear();
        clock.restart();
        EXPECT_FALSE(c->MakeDir(remote + QStringLiteral("/after")));
        // Faster than one time-out and with no "Error 3", showing the closed connection failed at
        // once.
        EXPECT_LT(clock.elapsed(), kLimitMs);
        EXPECT_FALSE(log.has(TMF::lvError, QStringLiteral("Error 3"))) << log.dump().toStdString();
    }
}

// One case stops the whole scripted server before Open so it never greets; the other leaves it
// running but has it ignore the login.
TEST_F(StallTest, AnOpenThatTheServerLeavesWaitingEndsWithError3) {
    const struct {
        const char* what;
        QStringList options;
        bool stall;
    } cases[] = {
        {"no greeting from a stopped server", {QStringLiteral("--password"), QStringLiteral("pw")}, true},
        {"a login never answered",
         {QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--stall-login")},
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start(k.options));
        pinKey(data, peer.hostKeyLine(), peer.port());
        TSFTPClient c;
        c.setServerPort(peer.port());
        c.setUsername(QStringLiteral("tester"));
        c.setPassword(QStringLiteral("pw"));
        log.clear();
        std::optional<mbtest::Stall> stall;
        if (k.stall)
            stall.emplace(QList<pid_t>{peer.pid()});
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(c.Open());
        const qint64 waited = clock.elapsed();
        stall.reset();
        const QStringList lines = log.texts();
        // Checked first so lines[size - 2] below cannot index out of range.
        ASSERT_GE(lines.size(), 2) << log.dump().toStdString();
        EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Error 3")) << log.dump().toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("Could not connect to sftp://127.0.0.1:%1").arg(peer.port()));
        EXPECT_GE(waited, kLimitMs - 100);
        EXPECT_LT(waited, kWellBelowDefaultMs);
    }
}

// A speed limit that holds each block longer than the time-out is the
// client's own waiting, not the server's: the transfer goes through.
TEST_F(StallTest, ASpeedLimitSlowerThanTheTimeOutIsNoStall) {
    SshdPeer peer;
    ASSERT_TRUE(peer.start());
    // One block each way (64 KiB down, 128 KiB up), held for about three seconds.
    const QByteArray down = pattern(64 * 1024, 8);
    const QByteArray up = pattern(128 * 1024, 9);
    writeText(remoteDir.path() + QStringLiteral("/r/slow.bin"), down);
    writeText(localDir.path() + QStringLiteral("/l/slow.bin"), up);
    auto c = openedClient(data, peer);
    ASSERT_TRUE(c);
    // 64 / 24 and 128 / 48 both come to about 2.7, the three seconds above, past the two-second
    // time-out, yet both transfers must succeed.
    c->setDLSpeedLimit(24);
    c->setULSpeedLimit(48);
    log.clear();
    EXPECT_TRUE(
        c->Download(remoteDir.path() + QStringLiteral("/r/slow.bin"), localDir.path() + QStringLiteral("/d")))
        << log.dump().toStdString();
    EXPECT_TRUE(
        c->Upload(localDir.path() + QStringLiteral("/l/slow.bin"), remoteDir.path() + QStringLiteral("/u")))
        << log.dump().toStdString();
    // Byte-for-byte comparison shows the slowed blocks arrived whole.
    EXPECT_EQ(readText(localDir.path() + QStringLiteral("/d/slow.bin")), down);
    EXPECT_EQ(readText(remoteDir.path() + QStringLiteral("/u/slow.bin")), up);
}
