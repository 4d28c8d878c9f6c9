// Ctrl+C while a script's Open waits for a server that took the TCP
// connection but never answers: the run ends at once, not at the time-out.
#include "ScriptRun.h"

#include <QElapsedTimer>

#include <csignal>

using namespace sftpe2e;

TEST(ConnectInterruptScript, CtrlCEndsAnOpenThatWaitsForTheServer) {
    // Nobody serves it: the system completes the TCP connection, and then nothing is ever said.
    mbtest::LoopbackListener server;
    ASSERT_NE(server.port(), 0);
    ScriptRunner ex;
    const QString target = QStringLiteral("sftp://127.0.0.1:%1").arg(server.port());
    const QByteArray script = "var c: TSFTPClient;\nbegin\n  c := TSFTPClient.Create;\n  c.ServerPort := " +
                              QByteArray::number(server.port()) +
                              ";\n  c.Username := 'nobody';\n"
                              "  if not c.Open then Log('not opened');\n"
                              "  Log('after the open');\n  c.Free;\nend.\n";
    QProcess p;
    ex.start(p, script);
    ASSERT_TRUE(p.waitForStarted(60000));
    QByteArray out;
    const QByteArray connecting = QStringLiteral("Connecting to %1...\n").arg(target).toUtf8();
    while (!out.contains(connecting) && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    ASSERT_TRUE(out.contains(connecting)) << out.toStdString();
    // The connection itself is made at once; let the client settle into its wait.
    p.waitForFinished(300);
    ASSERT_EQ(p.state(), QProcess::Running) << "Open waits for the silent server";
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGINT), 0);
    const bool ended = p.waitForFinished(60000);
    const qint64 took = clock.elapsed();
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended);
    EXPECT_LT(took, 15000) << "well before the 60-second connect time-out";
    out += p.readAllStandardOutput();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2); // aborted
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    // The open fails as an aborted operation does; the script goes no further.
    EXPECT_TRUE(linesMatch(lines.mid(lines.indexOf(QString::fromUtf8(connecting.chopped(1))) + 1),
                           {exact(QStringLiteral("Could not connect to %1").arg(target)),
                            QStringLiteral("Run time: \\d+\\.\\d{3} seconds"),
                            exact(QStringLiteral("Script execution aborted"))}))
        << out.toStdString();
}
