/*
 * Builds the scripts the FTP end-to-end tests run and the log lines they expect back. job() wraps
 * a script body in code that creates a TFTPSClient from a Connection, opens it, runs the body,
 * closes and frees it. opened() and whole() build the matching list of expected lines, mixing
 * regular expressions with exact() text. summary() gives the pattern for a transfer's closing
 * line, and put() writes a fixture file along with its parent folders.
 */
#include "FtpScriptSupport.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

using sftpe2e::exact;
using sftpe2e::pas;

namespace ftpe2e {

QString scheme(const Connection& c) {
    // An empty tls means plain FTP; any other value, "explicit" or "implicit", gives the ftps
    // scheme.
    return c.tls.isEmpty() ? QStringLiteral("ftp") : QStringLiteral("ftps");
}

QString target(const Connection& c) {
    return QStringLiteral("%1://%2:%3").arg(scheme(c), c.address).arg(c.port);
}

QByteArray job(const Connection& c, const QByteArray& body, const QByteArray& vars) {
    // The FTPS settings are appended only when tls is set, and any value other than "implicit"
    // selects explicit mode.
    QList<QByteArray> created{"c := TFTPSClient.Create",
                              "c.ServerAddr := " + pas(c.address),
                              "c.ServerPort := " + QByteArray::number(c.port),
                              "c.Username := " + pas(c.user),
                              "c.Password := 'secret'",
                              QByteArray("c.PassiveMode := ") + (c.passive ? "True" : "False")};
    if (!c.tls.isEmpty())
        created << "c.UseFTPS := True"
                << (c.tls == u"implicit" ? "c.FTPSMode := modeImplicit" : "c.FTPSMode := modeExplicit");
    // vars is placed straight after the client's declaration, so it must be complete declaration
    // text such as " d: TDirList;". A failed Open logs "not opened" and skips both the body and
    // Close, but Free always runs.
    return "var c: TFTPSClient;" + vars + "\nbegin\n" + sftpe2e::statements(created) +
           "    if c.Open then\n    begin\n" + body +
           "    c.Close;\n    end\n    else\n      Log('not opened');\n    c.Free;\nend.\n";
}

// The order of the checks follows the order of the log. With TLS, active mode adds the fallback
// line and no "Passive mode selected". md5 is used only when tls is set.
QStringList opened(const Connection& c, const QString& md5) {
    QStringList l;
    if (c.passive)
        l << exact(QStringLiteral("Passive mode selected"));
    if (!c.tls.isEmpty())
        l << exact(QStringLiteral("SSL/TLS mode enabled"));
    if (!c.tls.isEmpty() && !c.passive)
        l << exact(QStringLiteral("Active mode is not available with FTPS: passive mode is used"));
    l << exact(QStringLiteral("Connecting to %1...").arg(target(c)));
    if (!c.tls.isEmpty())
        l << exact(QStringLiteral("Server key [%1] received").arg(md5))
          << exact(QStringLiteral("Server certificate was found in trusted cache"));
    l << exact(QStringLiteral("Connection to %1 established").arg(target(c)));
    if (!c.tls.isEmpty())
        l << exact(QStringLiteral("Connection is protected with TLS v1.2 (%1)").arg(c.tls));
    l << exact(QStringLiteral("Supported extensions: ") + c.extensions);
    return l;
}

QStringList whole(const Connection& c, const QStringList& between, const QString& md5) {
    // The first and last entries are raw patterns for the script name and the timing, so they are
    // not passed through exact().
    return QStringList{QStringLiteral("Loading script: job\\d+\\.qlavpas")} + opened(c, md5) + between +
           QStringList{exact(QStringLiteral("Connection closed")), QStringLiteral("Run time: \\d+\\.\\d{3} seconds")};
}

QString summary(int files, const QString& verb, const QString& amount, const QString& unit) {
    // Only amount is escaped; the count, verb and unit go into the pattern as given. Time and rate
    // match any run of digits, dots and commas.
    return QString::number(files) + QStringLiteral(" file\\(s\\) ") + verb + QStringLiteral(": ") + exact(amount) +
           u' ' + unit + QStringLiteral(" in [0-9.,]+ sec \\([0-9.,]+ ") + unit + QStringLiteral("/sec\\)");
}

bool put(const QString& path, const QByteArray& bytes) {
    // mkpath's result is ignored; a folder that cannot be made shows up as writeFile failing.
    QDir().mkpath(QFileInfo(path).path());
    return mbtest::writeFile(path, bytes);
}

} // namespace ftpe2e
