// The question about a server certificate on the terminal, as FTPS, WebDAV
// and S3 ask it: the formal validity names what is wrong with certificates
// made at test time (expired, not yet valid, for another host, self-signed,
// from an unknown issuer), the address is the one the certificate came from,
// and the user's refusal is told once, in words.
#include "ClientScripts.h"
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"

#include <QRegularExpression>

#include <memory>

using namespace clientse2e;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

// The value of a row of the terminal question.
QString rowValue(const QByteArray& terminal, const QString& caption) {
    const QRegularExpression row(QStringLiteral("^  ") + QRegularExpression::escape(caption) +
                                     QStringLiteral(" *(.*?)\\r?$"),
                                 QRegularExpression::MultilineOption);
    return row.match(QString::fromUtf8(terminal)).captured(1);
}

// A server of the client's kind showing the certificate of spec.
struct Server {
    std::unique_ptr<mbtest::PyFtpPeer> ftp;
    std::unique_ptr<mbtest::DavPeer> dav;
    std::unique_ptr<mbtest::S3Peer> s3;

    bool start(Client client, const mbtest::CertificateSpec& spec, Target& t) {
        t.client = client;
        t.tls = true;
        switch (client) {
        case Client::Ftp:
            ftp = std::make_unique<mbtest::PyFtpPeer>();
            ftp->setCertificate(spec);
            if (!ftp->start({QStringLiteral("--tls"), QStringLiteral("explicit")}))
                return false;
            t.port = ftp->port();
            return true;
        case Client::WebDAV:
            dav = std::make_unique<mbtest::DavPeer>();
            dav->setCertificate(spec);
            if (!dav->start(mbtest::DavPeer::Kind::Nginx))
                return false;
            t.port = dav->httpsPort();
            return true;
        case Client::S3:
            s3 = std::make_unique<mbtest::S3Peer>();
            s3->setCertificate(spec);
            if (!s3->start(true))
                return false;
            t.port = s3->port();
            return true;
        case Client::Sftp:
            break;
        }
        return false;
    }
};

TEST(CertificatePrompt, FormalValidityAddressAndRefusalForEveryTlsClient) {
    mbtest::TempDir certs;
    mbtest::CertificateSpec ca;
    ca.cn = QStringLiteral("Mallowbrine Test CA");
    ca.ca = true;
    ASSERT_TRUE(mbtest::makeCertificate(certs.path(), QStringLiteral("ca"), ca));
    // The test's CA stands in for the system's roots.
    const mbtest::EnvGuard roots("SSL_CERT_FILE",
                                 QFile::encodeName(certs.filePath(QStringLiteral("ca.pem"))));
    const mbtest::EnvGuard rootFolder("SSL_CERT_DIR", QFile::encodeName(certs.path()));
    const auto spec = [&](const char* cn, int from, int to, bool issued) {
        mbtest::CertificateSpec s;
        s.cn = QLatin1String(cn);
        s.fromDays = from;
        s.toDays = to;
        if (issued)
            s.issuer = certs.filePath(QStringLiteral("ca"));
        return s;
    };
    const struct {
        const char* name;
        mbtest::CertificateSpec spec;
        const char* validity;
    } certificates[] = {
        {"expired", spec("127.0.0.1", -60, -30, false), "INVALID (expired, self-signed)"},
        {"not yet valid", spec("127.0.0.1", 10, 40, true), "INVALID (not yet valid)"},
        {"for another host", spec("files.example.test", -1, 30, true), "INVALID (host name mismatch)"},
        {"issued for this address", spec("127.0.0.1", -1, 30, true), "VALID"},
    };
    for (Client client : {Client::Ftp, Client::WebDAV, Client::S3}) {
        for (const auto& c : certificates) {
            SCOPED_TRACE(std::string(nameOf(client)) + ", " + c.name);
            Server server;
            Target t;
            ASSERT_TRUE(server.start(client, c.spec, t));
            ScriptRunner ex;
            const RunResult r = runOnTerminal(ex, t, job(t, whileOpen("    Log('opened');\n")), {"r"});
            ASSERT_TRUE(r.ended);
            EXPECT_EQ(rowValue(r.terminal, QStringLiteral("Formal validity:")), QLatin1String(c.validity))
                << r.terminal.toStdString();
            EXPECT_EQ(rowValue(r.terminal, QStringLiteral("Host name/addr:")),
                      QStringLiteral("127.0.0.1 (127.0.0.1)"));
            // The refusal is said once; no TLS alert line follows it.
            EXPECT_TRUE(linesMatch(
                r.lines(),
                QStringList{kLoading} + connecting(t) +
                    QStringList{QStringLiteral("Server key \\[[0-9a-f]{32}\\] received"),
                                exact("Server Key was refused, connection will not be established"),
                                exact(couldNotConnect(t)), exact("not opened"), kRunTime}))
                << r.out.toStdString();
        }
    }
}

} // namespace
