// Every TLS connection that a handle makes is judged for the host of the URL
// it is made for, whenever it is made: a handle sent to another host later
// (a changed ServerURL, S3's retry at the region's host) does not carry the
// first host's trust along.
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/http/HttpConnection.h"
#include "runner/trust/CertificateTrust.h"
#include "runner/trust/TrustPrompter.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

class RecordingPrompter : public mb::TrustPrompter {
public:
    RecordingPrompter() { mb::setTrustPrompter(this); }
    ~RecordingPrompter() override { mb::setTrustPrompter(nullptr); }
    mb::TrustAnswer askKey(const mb::KeyQuestion&) override { return {}; }
    mb::TrustAnswer askCertificate(const mb::CertQuestion& q) override {
        asked.push_back(q.srvHost);
        if (answers.empty())
            return {};
        const mb::TrustAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<mb::TrustAnswer> answers;
    QStringList asked;
};

mb::HttpRequest get(const QString& url) {
    mb::HttpRequest r;
    r.url = url.toUtf8();
    return r;
}

} // namespace

TEST(TlsHost, EachConnectionOfAHandleIsJudgedForItsOwnHost) {
    mbtest::DavPeer server;
    ASSERT_TRUE(server.start(mbtest::DavPeer::Kind::Nginx));
    mbtest::TempDir data;
    const mbtest::EnvGuard dataDir("MALLOWBRINE_DATA_DIR", QFile::encodeName(data.path()));
    ASSERT_FALSE(mbtest::pinCertificate(data.filePath(QStringLiteral("WebDAVSrvCerts")), server.certFile(),
                                        QStringLiteral("localhost"))
                     .isEmpty());
    RecordingPrompter prompter;
    mb::CertificateTrust trust(QStringLiteral("WebDAVSrvCerts"), [](int, const QString&) {});
    mb::HttpConnection http(trust);
    const QString byName = QStringLiteral("https://localhost:%1/dav/").arg(server.httpsPort());
    const QString byAddress = QStringLiteral("https://127.0.0.1:%1/dav/").arg(server.httpsPort());

    EXPECT_GT(http.perform(get(byName)).status, 0) << "trusted for localhost";
    EXPECT_TRUE(prompter.asked.isEmpty());
    // The same handle, the same server under another name: asked about, and refused.
    EXPECT_THROW(http.perform(get(byAddress)), mb::TransferError);
    EXPECT_EQ(prompter.asked, QStringList{QStringLiteral("127.0.0.1")});
    // Accepted for that name now: it passes, and the first name still does.
    prompter.answers = {{true, false}};
    EXPECT_GT(http.perform(get(byAddress)).status, 0);
    EXPECT_GT(http.perform(get(byName)).status, 0);
    EXPECT_EQ(prompter.asked, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}));
    // Back and forth on new connections: each judged for its host, no more questions.
    http.close();
    EXPECT_GT(http.perform(get(byAddress)).status, 0);
    EXPECT_GT(http.perform(get(byName)).status, 0);
    EXPECT_EQ(prompter.asked.size(), 2);
}
