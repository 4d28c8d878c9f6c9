/*
 * Builds the Pascal scripts that drive any of the four clients and the line patterns their logs
 * should show. job wraps a body, usually made by whileOpen, in a declaration and setup for the
 * client the Target names, and frees everything at the end. connecting and couldNotConnect give
 * the patterns of an Open before and after it fails, and address feeds both those lines and the
 * WebDAV URL and S3 endpoint. run and runOnTerminal set the S3 endpoint variable only around the
 * single runner call.
 */
#include "ClientScripts.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

using sftpe2e::exact;
using sftpe2e::pas;

namespace clientse2e {

// The loaded script's name is matched as "job" plus any digits, so any generated name fits.
const QString kLoading = QStringLiteral("Loading script: job\\d+\\.qlavpas");
const QString kRunTime = QStringLiteral("Run time: \\d+\\.\\d{3} seconds");

// The final return is reached only for a value outside the four enumerators.
const char* nameOf(Client client) {
    switch (client) {
    case Client::Sftp:
        return "SFTP";
    case Client::Ftp:
        return "FTP";
    case Client::WebDAV:
        return "WebDAV";
    case Client::S3:
        return "S3";
    }
    return "";
}

namespace {

// Every target is on loopback; only the port varies.
QString host(const Target& t) {
    return QStringLiteral("127.0.0.1:%1").arg(t.port);
}

} // namespace

QString address(const Target& t) {
    switch (t.client) {
    case Client::Sftp:
        return QStringLiteral("sftp://") + host(t);
    case Client::Ftp:
        return (t.tls ? QStringLiteral("ftps://") : QStringLiteral("ftp://")) + host(t);
    case Client::WebDAV:
        return (t.tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host(t) +
               QStringLiteral("/dav");
    case Client::S3:
        return (t.tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host(t);
    }
    return {};
}

QByteArray job(const Target& t, const QByteArray& body) {
    QByteArray setup;
    // pas turns the password into a Pascal string literal, so the text is spliced in quoted.
    const QByteArray password = pas(t.password);
    switch (t.client) {
    case Client::Sftp:
        setup = "  c := TSFTPClient.Create;\n  c.ServerAddr := '127.0.0.1';\n  c.ServerPort := " +
                QByteArray::number(t.port) + ";\n  c.Username := 'tester';\n  c.Password := " + password +
                ";\n";
        break;
    case Client::Ftp:
        // FTP always turns on passive mode and turns on FTPS only for tls targets, which is why
        // connecting() expects "Passive mode selected" first.
        setup = "  c := TFTPSClient.Create;\n  c.ServerAddr := '127.0.0.1';\n  c.ServerPort := " +
                QByteArray::number(t.port) + ";\n  c.Username := 'tester';\n  c.Password := " + password +
                ";\n  c.PassiveMode := True;\n" + (t.tls ? "  c.UseFTPS := True;\n" : "");
        break;
    case Client::WebDAV:
        setup = "  c := TWebDAVClient.Create;\n  c.ServerURL := " + pas(address(t)) +
                ";\n  c.Username := 'tester';\n  c.Password := " + password + ";\n";
        break;
    case Client::S3:
        // The test servers' secret key stands for the right password.
        setup = "  c := TS3Client.Create;\n  c.KeyID := 'S3RVER';\n  c.AccessKey := " +
                (t.password == QLatin1String("secret") ? QByteArray("'S3RVER'") : password) + ";\n";
        break;
    }
    // The declared type of c must match the class that setup creates.
    const QByteArray cls = t.client == Client::Sftp     ? "TSFTPClient"
                           : t.client == Client::Ftp    ? "TFTPSClient"
                           : t.client == Client::WebDAV ? "TWebDAVClient"
                                                        : "TS3Client";
    // d and l are created and freed whether or not body uses them, so every body may refer to c, d
    // and l.
    return "var c: " + cls + "; d: TDirList; l: TStringList;\nbegin\n" + setup +
           "  d := TDirList.Create;\n  l := TStringList.Create;\n" + body +
           "  l.Free;\n  d.Free;\n  c.Free;\nend.\n";
}

// Open's result picks the branch: the inner statements then Close when it succeeds, otherwise only
// "not opened" is logged and c is never closed.
QByteArray whileOpen(const QByteArray& inner) {
    return "  if c.Open then\n  begin\n" + inner + "    c.Close;\n  end\n  else\n    Log('not opened');\n";
}

// Each result is a list of full-line patterns; FTP logs passive mode, then TLS when set, then the
// connect line.
QStringList connecting(const Target& t) {
    switch (t.client) {
    case Client::Sftp:
        return {exact(QStringLiteral("Connecting to %1...").arg(address(t)))};
    case Client::Ftp: {
        QStringList lines{exact(QStringLiteral("Passive mode selected"))};
        if (t.tls)
            lines << exact(QStringLiteral("SSL/TLS mode enabled"));
        return lines << exact(QStringLiteral("Connecting to %1...").arg(address(t)));
    }
    case Client::WebDAV:
        return {exact(QStringLiteral("Connecting to %1").arg(address(t)))};
    case Client::S3:
        return {exact(QStringLiteral("Connecting to S3 web service..."))};
    }
    return {};
}

// The S3 line carries no address, unlike the other three clients.
QString couldNotConnect(const Target& t) {
    if (t.client == Client::S3)
        return QStringLiteral("Could not connect to S3 web service");
    return QStringLiteral("Could not connect to %1").arg(address(t));
}

bool put(const QString& path, const QByteArray& bytes) {
    // Whether the folder could be made is not checked; only writeFile's result is returned.
    QDir().mkpath(QFileInfo(path).path());
    return mbtest::writeFile(path, bytes);
}

sftpe2e::RunResult run(sftpe2e::ScriptRunner& ex, const Target& t, const QByteArray& script) {
    // The guard exists only for S3 targets and lives until ex.run has returned, so the endpoint is
    // set for exactly this run.
    std::optional<mbtest::EnvGuard> endpoint;
    if (t.client == Client::S3)
        endpoint.emplace("MALLOWBRINE_S3_ENDPOINT", address(t).toUtf8());
    return ex.run(script);
}

// Same endpoint handling as run, for a run that is given replies as if typed at a terminal.
sftpe2e::RunResult runOnTerminal(sftpe2e::ScriptRunner& ex, const Target& t, const QByteArray& script,
                                 const QList<QByteArray>& replies) {
    std::optional<mbtest::EnvGuard> endpoint;
    if (t.client == Client::S3)
        endpoint.emplace("MALLOWBRINE_S3_ENDPOINT", address(t).toUtf8());
    return ex.runOnTerminal(script, replies);
}

} // namespace clientse2e
