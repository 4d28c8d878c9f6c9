// The certificate trust the TLS clients share: trust files in every form a
// user may make them, the per-host store, the check's answers, and each
// connection judged for its own host.
#include "runner/trust/CertificateTrust.h"
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/http/HttpConnection.h"
#include "runner/trust/CertTrustStore.h"
#include "runner/trust/CertificateFile.h"
#include "runner/trust/KeyDerivationWork.h"
#include "runner/trust/TrustPrompter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers each certificate question with the next answer (refuse when none is left).
class FakePrompter : public mb::TrustPrompter {
public:
    // The constructor installs this object as the prompter that trust checks ask, and the
    // destructor uninstalls it. Each test therefore keeps its FakePrompter alive for as long as it
    // calls judgeServer or perform.
    FakePrompter() { mb::setTrustPrompter(this); }
    ~FakePrompter() override { mb::setTrustPrompter(nullptr); }
    // Key questions are not exercised here, so every one gets a default-constructed answer.
    mb::TrustAnswer askKey(const mb::KeyQuestion&) override { return {}; }
    // Every question is recorded before it is answered, so tests can count questions and inspect
    // the host, digest and faults that were shown. Answers are consumed first in, first out from
    // the front of the deque.
    mb::TrustAnswer askCertificate(const mb::CertQuestion& q) override {
        asked.push_back(q);
        if (answers.empty())
            return {};
        const mb::TrustAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<mb::TrustAnswer> answers;
    std::vector<mb::CertQuestion> asked;
};

// What openssl printed; empty when it failed.
QByteArray openssl(const QStringList& args) {
    // Only exit code 0 returns stdout. Callers test isEmpty() for failure, so a command that
    // succeeds but prints nothing also counts as failure.
    const mbtest::ProcessResult r = mbtest::runProcess(QStringLiteral("openssl"), args);
    return r.exitCode == 0 ? r.out : QByteArray();
}

// Appends "-out output" to the arguments. Success needs exit code 0 and a non-empty file;
// QFileInfo reports size 0 for a file that does not exist.
bool opensslMakes(const QStringList& args, const QString& output) {
    return mbtest::runProcess(QStringLiteral("openssl"), args + QStringList{QStringLiteral("-out"), output})
                   .exitCode == 0 &&
           QFileInfo(output).size() > 0;
}

// Each test gets a fresh temp folder holding srv.pem and srv.key for the fixture host. It also
// gets the DER bytes and the parsed certificate that every loaded result is compared against.
class CertFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs when the certificate cannot be
        // made, so the body may dereference cert freely.
        ASSERT_TRUE(mbtest::makeCertificate(dir.path(), QStringLiteral("srv"), QStringLiteral("ftp.example.test")));
        pem = dir.filePath(QStringLiteral("srv.pem"));
        key = dir.filePath(QStringLiteral("srv.key"));
        // With no -out, openssl x509 writes the DER form to stdout, which openssl() returns. Empty
        // bytes mean the conversion failed.
        der = openssl({QStringLiteral("x509"), QStringLiteral("-in"), pem, QStringLiteral("-outform"),
                       QStringLiteral("DER")});
        ASSERT_FALSE(der.isEmpty());
        // This parse of the DER bytes is the reference certificate. Every form the loader reads
        // must yield a certificate equal to it.
        cert = mb::ServerCertificate::fromDer(der);
        ASSERT_TRUE(cert.has_value());
    }
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }

    mbtest::TempDir dir;
    QString pem, key;
    QByteArray der;
    std::optional<mb::ServerCertificate> cert;
};

// readCertificateFile picks the format from the bytes alone. PKCS #12 (modern or legacy, with or
// without a key), PEM with or without a key, and raw DER must all yield the same certificate.
TEST_F(CertFiles, EveryFormLoadsByItsContent) {
    // The first file carries the key under password pw. The other two hold only the certificate
    // under an empty password, one with the legacy algorithms and one with the defaults.
    const QString p12 = file("with-key.p12"), legacy = file("legacy.pfx"), nokey = file("nokey.pfx");
    ASSERT_TRUE(opensslMakes({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), pem,
                              QStringLiteral("-inkey"), key, QStringLiteral("-passout"), QStringLiteral("pass:pw")},
                             p12));
    ASSERT_TRUE(opensslMakes({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-legacy"),
                              QStringLiteral("-nokeys"), QStringLiteral("-in"), pem, QStringLiteral("-passout"),
                              QStringLiteral("pass:")},
                             legacy));
    ASSERT_TRUE(opensslMakes({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"),
                              QStringLiteral("-in"), pem, QStringLiteral("-passout"), QStringLiteral("pass:")},
                             nokey));
    // The key PEM comes before the certificate PEM, so the loader cannot rely on the certificate
    // being the first block.
    const QByteArray pemAndKey = mbtest::readFile(key) + mbtest::readFile(pem);
    // Each case gives input bytes, a password, whether loading succeeds and whether a key comes
    // back. The refused cases are a wrong password, DER cut in half, PEM armour around text that
    // is not base64, and empty input.
    const struct {
        QByteArray bytes;
        QByteArray password;
        bool loads;
        bool hasKey;
    } cases[] = {
        {mbtest::readFile(p12), "pw", true, true},
        {mbtest::readFile(p12), "wrong", false, false},
        {mbtest::readFile(legacy), "", true, false},
        {mbtest::readFile(nokey), "", true, false},
        {pemAndKey, "", true, true},
        {mbtest::readFile(pem), "", true, false},
        {der, "", true, false},
        {der.left(der.size() / 2), "", false, false},
        {"-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n", "", false, false},
        {"", "", false, false},
    };
    // The running index names the failing case in the trace, because the cases have no names.
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        const std::optional<mb::CertificateBundle> b = mb::readCertificateFile(c.bytes, c.password);
        // ASSERT stops at the first wrong outcome, so the dereferences below only ever run on a
        // loaded bundle.
        ASSERT_EQ(b.has_value(), c.loads);
        if (!b)
            continue;
        // The container never changes the certificate inside. fromX509 returns an optional, which
        // is compared directly with the fixture's optional.
        EXPECT_EQ(mb::ServerCertificate::fromX509(b->cert.get()), cert);
        // A key comes back only when the input carried one and, for PKCS #12, the password opened
        // it.
        EXPECT_EQ(b->key != nullptr, c.hasKey);
    }
}

// A file names how many rounds of key derivation reading it takes, in its MAC,
// its enciphered parts and keys; billions would hold the run for hours. Files
// past the limit in all are refused before any is done.
TEST_F(CertFiles, FilesAskingForEndlessKeyDerivationAreRefused) {
    // The smallest round count that must be refused: the limit plus one.
    const QString over = QString::number(mb::kMostKeyDerivationRounds + 1);
    // Uses EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void and
    // this lambda returns the file's bytes.
    const auto pkcs12 = [&](const char* name, const QStringList& options) {
        const QString out = file(name);
        EXPECT_TRUE(opensslMakes(QStringList{QStringLiteral("pkcs12"), QStringLiteral("-export"),
                                             QStringLiteral("-in"), pem, QStringLiteral("-passout"),
                                             QStringLiteral("pass:pw")} +
                                     options,
                                 out))
            << name;
        return mbtest::readFile(out);
    };
    // The key enciphered as PKCS #8, in PEM, beside the certificate.
    const auto pkcs8 = [&](const char* name, const QStringList& options) {
        // The certificate PEM is appended after the enciphered key. A file loads only if the key
        // decrypts with pw and a certificate is found beside it.
        const QString out = file(name);
        EXPECT_TRUE(
            opensslMakes(QStringList{QStringLiteral("pkcs8"), QStringLiteral("-topk8"), QStringLiteral("-in"),
                                     key, QStringLiteral("-passout"), QStringLiteral("pass:pw")} +
                             options,
                         out))
            << name;
        return mbtest::readFile(out) + mbtest::readFile(pem);
    };
    // Only the outcome is checked per case. The name appears in the trace and in the message when
    // openssl fails to make the file.
    const struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        // MAC, certificates and key at 300,000 rounds each: within the limit.
        {"pkcs12 300000 each",
         pkcs12("many.p12",
                {QStringLiteral("-inkey"), key, QStringLiteral("-iter"), QStringLiteral("300000")}),
         true},
        // Only a MAC, past the limit: a correct file otherwise.
        {"pkcs12 MAC past the limit",
         pkcs12("mac.p12", {QStringLiteral("-nokeys"), QStringLiteral("-certpbe"), QStringLiteral("NONE"),
                            QStringLiteral("-iter"), over}),
         false},
        {"PBKDF2 key within",
         pkcs8("within.pem", {QStringLiteral("-v2"), QStringLiteral("aes-256-cbc"), QStringLiteral("-iter"),
                              QStringLiteral("2048")}),
         true},
        {"PBKDF2 key past the limit",
         pkcs8("pbkdf2.pem",
               {QStringLiteral("-v2"), QStringLiteral("aes-256-cbc"), QStringLiteral("-iter"), over}),
         false},
        // scrypt: cost 16384 x block size 8 x parallelism 16 = 2,097,152.
        {"scrypt key past the limit",
         pkcs8("scrypt.pem", {QStringLiteral("-scrypt"), QStringLiteral("-scrypt_N"), QStringLiteral("16384"),
                              QStringLiteral("-scrypt_r"), QStringLiteral("8"), QStringLiteral("-scrypt_p"),
                              QStringLiteral("16")}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is read with pw. Refusal must come from the round count and not from a wrong
        // password, since the same files load when the count is within the limit.
        const std::optional<mb::CertificateBundle> b = mb::readCertificateFile(c.bytes, "pw");
        ASSERT_EQ(b.has_value(), c.loads);
        if (b) {
            // Both cases that load carry an enciphered key, so a load that dropped the key would
            // fail here.
            EXPECT_NE(b->key, nullptr);
        }
    }
}

// Saves one certificate, then loads the folder back. Files with a bad name or bad content are
// skipped, and trust is keyed by host, ignoring case.
TEST_F(CertFiles, TheStoreTrustsACertificateForItsHostOnly) {
    const QString folder = file("FTPSSrvCerts");
    ASSERT_TRUE(mb::CertTrustStore::save(folder, QStringLiteral("ftp.example.test"), *cert));
    // fileName derives the name from host and certificate. Recomputing it here finds the file that
    // save wrote.
    const QString saved = folder + u'/' + mb::CertTrustStore::fileName(QStringLiteral("ftp.example.test"), *cert);
    // Expects owner read and write only. Qt sets both the Owner and the User flags when the
    // current user owns the file.
    EXPECT_EQ(QFile(saved).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser);
    // What openssl reads back is the certificate, without a password.
    EXPECT_EQ(openssl({QStringLiteral("pkcs12"), QStringLiteral("-in"), saved, QStringLiteral("-nokeys"),
                       QStringLiteral("-passin"), QStringLiteral("pass:")})
                  .contains("BEGIN CERTIFICATE"),
              true);
    // Files a store skips: a name without host and MD5, and content that is no certificate.
    ASSERT_TRUE(mbtest::writeFile(folder + QStringLiteral("/nohash.pfx"), mbtest::readFile(saved)));
    // The name has the expected shape with a 32-hex-digit part, but the content is not a
    // certificate, so it is skipped for its content.
    ASSERT_TRUE(mbtest::writeFile(folder + QStringLiteral("/bad.0123456789abcdef0123456789abcdef.pfx"), "junk"));
    mb::CertTrustStore store;
    QStringList skipped;
    // load reports each skipped file through the callback. The order is not guaranteed, so the
    // names are sorted before comparing.
    store.load(folder, [&](const QString& path) { skipped << QFileInfo(path).fileName(); });
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("bad.0123456789abcdef0123456789abcdef.pfx"),
                                    QStringLiteral("nohash.pfx")}));
    EXPECT_EQ(store.size(), 1);
    EXPECT_TRUE(store.trusts(QStringLiteral("ftp.example.test"), *cert));
    // The host lookup ignores case.
    EXPECT_TRUE(store.trusts(QStringLiteral("FTP.Example.TEST"), *cert));
    // Trust binds a certificate to the host it was accepted for; the same certificate for another
    // host is not trusted.
    EXPECT_FALSE(store.trusts(QStringLiteral("other.example.test"), *cert));
    // A host with a path component is refused and save returns false.
    EXPECT_FALSE(mb::CertTrustStore::save(folder, QStringLiteral("../up"), *cert));
}

// Runs every accept and keep combination and checks the first verdict, the question shown, the
// stored file, the later verdicts and what was logged.
TEST_F(CertFiles, TheCheckStoresOnlyWhatIsAcceptedAndKept) {
    // Points the data folder at the temp folder, so the store lives at data/FTPSSrvCerts for this
    // test.
    const mbtest::EnvGuard data("MALLOWBRINE_DATA_DIR", QFile::encodeName(file("data")));
    // answer is {accept, keep}, the order traced below as c.answer.accept and c.answer.keep.
    const struct {
        mb::TrustAnswer answer;
        bool passes;
        bool stored;
    } cases[] = {
        {{false, false}, false, false},
        {{false, true}, false, false}, // refused, yet kept: nothing is stored
        {{true, false}, true, false},
        {{true, true}, true, true},
    };
    for (const auto& c : cases) {
        // The trace label is the two flags as digits; "10" means accepted but not kept.
        SCOPED_TRACE(std::to_string(c.answer.accept) + std::to_string(c.answer.keep));
        // Each case starts with an empty store, so a file kept by an earlier case cannot make a
        // later case pass without its question.
        QDir(file("data")).removeRecursively();
        QStringList log;
        // The logger records entries as "level text", so the expected strings below carry their
        // level: 4 for the refusal and 1 for the progress messages.
        mb::CertificateTrust trust(QStringLiteral("FTPSSrvCerts"),
                                   [&](int level, const QString& text) { log << QString::number(level) + u' ' + text; });
        const QString host = QStringLiteral("ftp.example.test");
        trust.setConnecting(true);
        // Constructed inside the loop, so each case registers a fresh prompter whose answers hold
        // only this case's answer.
        FakePrompter prompter;
        prompter.answers = {c.answer};
        // An empty chain means the server sent no other certificates. The fixture is self-signed,
        // so the prompt must be asked.
        EXPECT_EQ(trust.judgeServer(*cert, {}, host, QStringLiteral("192.0.2.7")), c.passes);
        ASSERT_EQ(prompter.asked.size(), 1u);
        const mb::CertQuestion& q = prompter.asked.front();
        EXPECT_EQ(q.srvHost, QStringLiteral("ftp.example.test"));
        EXPECT_EQ(q.srvIP, QStringLiteral("192.0.2.7"));
        // The question carries the certificate's digest and subject details. Its only fault is
        // "self-signed", and the issuer organisation equals the subject's.
        EXPECT_EQ(q.md5, cert->md5Hex());
        EXPECT_TRUE(q.selfSigned);
        EXPECT_EQ(q.faults, QStringList{QStringLiteral("self-signed")});
        EXPECT_EQ(q.commonName, QStringLiteral("ftp.example.test"));
        EXPECT_EQ(q.org, QStringLiteral("Mallowbrine Test"));
        EXPECT_EQ(q.issuerOrg, QStringLiteral("Mallowbrine Test"));
        EXPECT_EQ(q.country, QStringLiteral("DE"));
        // trustFile is data/<store folder>/<host>.<md5>.pfx. It is set even when nothing is
        // written, which is why its existence tells kept from not kept.
        EXPECT_EQ(q.trustFile, file("data") + QStringLiteral("/FTPSSrvCerts/ftp.example.test.") + cert->md5Hex() +
                                   QStringLiteral(".pfx"));
        EXPECT_EQ(QFileInfo::exists(q.trustFile), c.stored);
        // Exactly the refused cases log the level-4 refusal line.
        EXPECT_EQ(log.contains(QStringLiteral("4 Server Key was refused, connection will not be established")),
                  !c.passes);
        // Accepted once, trusted for the rest of the client's life, without a question.
        log.clear();
        // An accepted certificate is remembered in memory even when not kept, so no second
        // question is asked. A refused one is asked again; the deque is empty then, and the
        // expected false shows the default answer refuses.
        EXPECT_EQ(trust.judgeServer(*cert, {}, host, QStringLiteral("192.0.2.7")), c.passes);
        EXPECT_EQ(prompter.asked.size(), c.passes ? 1u : 2u);
        if (c.passes) {
            // When trusted from memory while connecting, the log holds exactly two level-1 lines:
            // the key's digest, then the cache hit.
            EXPECT_EQ(log, (QStringList{QStringLiteral("1 Server key [") + cert->md5Hex() + QStringLiteral("] received"),
                                        QStringLiteral("1 Server certificate was found in trusted cache")}));
        }
        // Outside an Open the check says nothing when it trusts.
        trust.setConnecting(false);
        log.clear();
        if (c.passes) {
            EXPECT_TRUE(trust.judgeServer(*cert, {}, host, QStringLiteral("192.0.2.7")));
            EXPECT_EQ(log, QStringList{});
        }
        // Another host with the same certificate is asked about again.
        const size_t before = prompter.asked.size();
        // The in-memory trust is per host, so the other host triggers a new question. With no
        // answers left, the default answer refuses.
        EXPECT_FALSE(
            trust.judgeServer(*cert, {}, QStringLiteral("other.example.test"), QStringLiteral("192.0.2.7")));
        EXPECT_EQ(prompter.asked.size(), before + 1);
    }
}

// What "Formal validity" tells the person deciding: every fault that keeps
// the certificate from verifying for the host, judged with a CA of the
// test's own in place of the system's roots.
TEST(FormalValidity, NamesEveryFaultOfTheCertificate) {
    mbtest::TempDir dir;
    // An empty folder used as the root store, so certificates installed on the machine cannot
    // affect any verdict.
    const QString none = dir.filePath(QStringLiteral("no-roots"));
    QDir().mkpath(none);
    mbtest::CertificateSpec ca;
    ca.cn = QStringLiteral("Mallowbrine Test CA");
    ca.ca = true;
    // The test's CA, which the cases either trust through SSL_CERT_FILE or only send in the chain.
    ASSERT_TRUE(mbtest::makeCertificate(dir.path(), QStringLiteral("ca"), ca));
    const std::optional<mb::CertificateBundle> caBundle =
        mb::readCertificateFile(mbtest::readFile(dir.filePath(QStringLiteral("ca.pem"))), {});
    ASSERT_TRUE(caBundle);
    const mb::ServerCertificate caCert = *mb::ServerCertificate::fromX509(caBundle->cert.get());
    // Builds a spec from a common name, a validity window in days relative to now, and an issuer
    // stem. Negative days lie in the past; an empty issuer makes the certificate self-signed.
    const auto spec = [](const char* cn, int from, int to, const char* issuer) {
        mbtest::CertificateSpec s;
        s.cn = QLatin1String(cn);
        s.fromDays = from;
        s.toDays = to;
        s.issuer = QLatin1String(issuer);
        return s;
    };
    // Faults are listed in a fixed order: validity, then host, then issuer. So {expired, mismatch,
    // self} and {early, mismatch, unknown} are the expected sequences.
    const QString expired = QStringLiteral("expired"), early = QStringLiteral("not yet valid"),
                  mismatch = QStringLiteral("host name mismatch"), self = QStringLiteral("self-signed"),
                  unknown = QStringLiteral("unknown issuer");
    // caTrusted puts ca.pem in the root file; caSent only adds the CA to the chain the server
    // sends. The case "issuer sent, not trusted" shows that sending the CA does not make it
    // trusted.
    const struct {
        const char* name;
        mbtest::CertificateSpec spec;
        const char* host;
        bool caTrusted;
        bool caSent;
        QStringList faults;
    } cases[] = {
        {"issued", spec("files.example.test", -1, 30, "ca"), "files.example.test", true, false, {}},
        {"issued, host upper-case",
         spec("files.example.test", -1, 30, "ca"),
         "FILES.example.test",
         true,
         false,
         {}},
        {"issued for an address", spec("127.0.0.1", -1, 30, "ca"), "127.0.0.1", true, false, {}},
        {"another host",
         spec("files.example.test", -1, 30, "ca"),
         "other.example.test",
         true,
         false,
         {mismatch}},
        {"another address", spec("127.0.0.1", -1, 30, "ca"), "127.0.0.2", true, false, {mismatch}},
        {"a name for an address", spec("127.0.0.1", -1, 30, "ca"), "localhost", true, false, {mismatch}},
        {"expired", spec("files.example.test", -60, -30, "ca"), "files.example.test", true, false, {expired}},
        {"not yet valid",
         spec("files.example.test", 10, 40, "ca"),
         "files.example.test",
         true,
         false,
         {early}},
        {"issuer unknown",
         spec("files.example.test", -1, 30, "ca"),
         "files.example.test",
         false,
         false,
         {unknown}},
        {"issuer sent, not trusted",
         spec("files.example.test", -1, 30, "ca"),
         "files.example.test",
         false,
         true,
         {unknown}},
        {"self-signed", spec("files.example.test", -1, 30, ""), "files.example.test", true, false, {self}},
        {"self-signed, expired, another host",
         spec("files.example.test", -60, -30, ""),
         "127.0.0.1",
         true,
         false,
         {expired, mismatch, self}},
        {"everything but the issuer",
         spec("files.example.test", 10, 40, "ca"),
         "other.example.test",
         false,
         false,
         {early, mismatch, unknown}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own files srv0, srv1 and so on in the shared folder, so no case
        // reads another's certificate.
        const QString stem = QStringLiteral("srv%1").arg(n++);
        ASSERT_TRUE(mbtest::makeCertificate(dir.path(), stem, c.spec));
        const std::optional<mb::CertificateBundle> b =
            mb::readCertificateFile(mbtest::readFile(dir.filePath(stem + QStringLiteral(".pem"))), {});
        ASSERT_TRUE(b);
        const mb::ServerCertificate cert = *mb::ServerCertificate::fromX509(b->cert.get());
        // SSL_CERT_FILE and SSL_CERT_DIR name OpenSSL's default root file and folder. Here the
        // roots are either the test CA or nothing.
        const mbtest::EnvGuard roots(
            "SSL_CERT_FILE", QFile::encodeName(c.caTrusted ? dir.filePath(QStringLiteral("ca.pem")) : none));
        const mbtest::EnvGuard rootFolder("SSL_CERT_DIR", QFile::encodeName(none));
        std::vector<mb::ServerCertificate> sent;
        if (c.caSent)
            sent.push_back(caCert);
        // The host is passed exactly as the case gives it. The upper-case case must still match,
        // and an address only matches a certificate issued for that address.
        const QStringList faults = cert.faults(QLatin1String(c.host), sent);
        EXPECT_EQ(faults, c.faults);
        mb::CertQuestion q;
        q.faults = faults;
        // With no faults the hint is "VALID"; otherwise it is "INVALID (" plus the faults joined
        // by ", " and ")". For example, {expired, mismatch} gives "INVALID (expired, host name
        // mismatch)".
        EXPECT_EQ(mb::formalValidity(q), c.faults.isEmpty() ? QStringLiteral("VALID")
                                                            : QStringLiteral("INVALID (") +
                                                                  c.faults.join(QStringLiteral(", ")) + u')');
    }
}

// Keys and signature digests that the TLS stack refuses at its security level
// (2 on this platform: RSA under 2048 bits, EC under 224, SHA-1 and MD5
// signatures) make the hint "INVALID", however well the rest verifies.
TEST(FormalValidity, WeakKeysAndDigestsAsTheTlsStackJudgesThem) {
    mbtest::TempDir dir;
    const auto path = [&](const QString& name) { return dir.filePath(name); };
    const QString none = path(QStringLiteral("no-roots"));
    // An empty root folder, so only roots.pem supplies trust.
    QDir().mkpath(none);
    const QString host = QStringLiteral("files.example.test");
    // The subjectAltName extension for leaves signed by a CA; self-signed leaves get it through
    // -addext instead.
    const QString ext = path(QStringLiteral("leaf.ext"));
    ASSERT_TRUE(mbtest::writeFile(ext, "subjectAltName=DNS:files.example.test\n"));
    // "ec:curve" becomes -newkey ec -pkeyopt ec_paramgen_curve:curve, while any other spec such as
    // "rsa:1024" passes straight to -newkey.
    const auto newKey = [](const QString& spec) {
        const QStringList parts = spec.split(u':');
        if (parts[0] == u"ec")
            return QStringList{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:") + parts[1]};
        return QStringList{QStringLiteral("-newkey"), spec};
    };
    // Each CA is self-signed with CA:TRUE and keyCertSign, valid 30 days, and its unencrypted key
    // is written to stem.key for signing leaves.
    const auto makeCa = [&](const QString& stem, const QString& key) {
        return opensslMakes(
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(key) +
                QStringList{QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                            path(stem + QStringLiteral(".key")), QStringLiteral("-subj"),
                            QStringLiteral("/O=Mallowbrine Test/CN=") + stem, QStringLiteral("-days"),
                            QStringLiteral("30"), QStringLiteral("-addext"),
                            QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            path(stem + QStringLiteral(".pem")));
    };
    ASSERT_TRUE(makeCa(QStringLiteral("ca"), QStringLiteral("rsa:2048")));
    ASSERT_TRUE(makeCa(QStringLiteral("weakca"), QStringLiteral("rsa:1024")));
    // Both CAs are trusted roots, so every CA-signed leaf verifies its chain. The only faults left
    // are those of key and digest strength.
    ASSERT_TRUE(mbtest::writeFile(path(QStringLiteral("roots.pem")),
                                  mbtest::readFile(path(QStringLiteral("ca.pem"))) +
                                      mbtest::readFile(path(QStringLiteral("weakca.pem")))));
    const QString key = QStringLiteral("key too weak"), signature = QStringLiteral("signature too weak"),
                  issuerKey = QStringLiteral("an issuer's key too weak"),
                  self = QStringLiteral("self-signed");
    const struct {
        const char* key;
        const char* digest;
        // The self-signed case lists "self-signed" before "key too weak", the same
        // issuer-before-strength order the other test shows.
        const char* issuer; // "": self-signed
        QStringList faults;
    } cases[] = {
        {"rsa:2048", "sha256", "ca", {}},
        {"ec:prime256v1", "sha256", "ca", {}},
        {"rsa:1024", "sha256", "ca", {key}},
        {"ec:prime192v1", "sha256", "ca", {key}},
        {"rsa:2048", "sha1", "ca", {signature}},
        {"rsa:2048", "md5", "ca", {signature}},
        {"rsa:2048", "sha256", "weakca", {issuerKey}},
        {"rsa:1024", "sha256", "", {self, key}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.digest + " by " + c.issuer);
        // A full path without extension; .key, .csr and .pem are added to it.
        const QString stem = path(QStringLiteral("leaf%1").arg(n++));
        const QString issuer = QLatin1String(c.issuer);
        // Shared by both paths: an unencrypted key and a subject whose CN is the host.
        const QStringList subject{QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                  stem + QStringLiteral(".key"), QStringLiteral("-subj"),
                                  QStringLiteral("/CN=") + host};
        if (issuer.isEmpty()) {
            // A self-signed leaf with the case's digest flag, such as -sha1, and the host as its
            // subjectAltName.
            ASSERT_TRUE(opensslMakes(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} +
                                         newKey(QLatin1String(c.key)) + subject +
                                         QStringList{QStringLiteral("-days"), QStringLiteral("10"),
                                                     QStringLiteral("-") + QLatin1String(c.digest),
                                                     QStringLiteral("-addext"),
                                                     QStringLiteral("subjectAltName=DNS:") + host},
                                     stem + QStringLiteral(".pem")));
        } else {
            // Issued leaves go through a request signed by the CA with x509 -req. The serial n +
            // 100 is taken after n was incremented, so the first leaf gets 101 and every leaf has
            // its own serial.
            ASSERT_TRUE(opensslMakes(QStringList{QStringLiteral("req"), QStringLiteral("-new")} +
                                         newKey(QLatin1String(c.key)) + subject,
                                     stem + QStringLiteral(".csr")));
            ASSERT_TRUE(
                opensslMakes({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                              stem + QStringLiteral(".csr"), QStringLiteral("-CA"),
                              path(issuer + QStringLiteral(".pem")), QStringLiteral("-CAkey"),
                              path(issuer + QStringLiteral(".key")), QStringLiteral("-set_serial"),
                              QString::number(n + 100), QStringLiteral("-days"), QStringLiteral("10"),
                              QStringLiteral("-") + QLatin1String(c.digest), QStringLiteral("-extfile"), ext},
                             stem + QStringLiteral(".pem")));
        }
        const std::optional<mb::CertificateBundle> b =
            mb::readCertificateFile(mbtest::readFile(stem + QStringLiteral(".pem")), {});
        ASSERT_TRUE(b);
        const mb::ServerCertificate cert = *mb::ServerCertificate::fromX509(b->cert.get());
        const mbtest::EnvGuard roots("SSL_CERT_FILE", QFile::encodeName(path(QStringLiteral("roots.pem"))));
        const mbtest::EnvGuard rootFolder("SSL_CERT_DIR", QFile::encodeName(none));
        mb::CertQuestion q;
        q.faults = cert.faults(host, {});
        // The only host passed is the certificate's own, so no case can fail on the name, and
        // every fault comes from key size, digest or issuer key.
        EXPECT_EQ(q.faults, c.faults);
        // Only the prefix of the hint is checked; the full text is printed on failure.
        EXPECT_EQ(mb::formalValidity(q).startsWith(QStringLiteral("VALID")), c.faults.isEmpty())
            << mb::formalValidity(q).toStdString();
    }
}

// With auto-trust on, the check passes without asking, logging or storing anything, even while
// connecting.
TEST_F(CertFiles, AutoTrustPassesSilently) {
    const mbtest::EnvGuard data("MALLOWBRINE_DATA_DIR", QFile::encodeName(file("data")));
    QStringList log;
    mb::CertificateTrust trust(QStringLiteral("S3SrvCerts"), [&](int, const QString& text) { log << text; });
    trust.setConnecting(true);
    trust.setAutoTrust(true);
    FakePrompter prompter;
    EXPECT_TRUE(trust.judgeServer(*cert, {}, QStringLiteral("s3.example.test"), QStringLiteral("192.0.2.7")));
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(log, QStringList{});
    // entryList on a folder that was never created is also empty, so this holds whether or not the
    // folder exists.
    EXPECT_EQ(QDir(file("data/S3SrvCerts")).entryList(QDir::Files), QStringList{});
}

// A request with only its URL set, as UTF-8; every other field keeps its default.
mb::HttpRequest get(const QString& url) {
    mb::HttpRequest r;
    r.url = url.toUtf8();
    return r;
}

// Every TLS connection that a handle makes is judged for the host of the URL
// it is made for, whenever it is made: a handle sent to another host later
// (a changed ServerURL, S3's retry at the region's host) does not carry the
// first host's trust along.
TEST(TlsHost, EachConnectionOfAHandleIsJudgedForItsOwnHost) {
    mbtest::DavPeer server;
    ASSERT_TRUE(server.start(mbtest::DavPeer::Kind::Nginx));
    mbtest::TempDir data;
    const mbtest::EnvGuard dataDir("MALLOWBRINE_DATA_DIR", QFile::encodeName(data.path()));
    // Pins the server's certificate for the name localhost only. A non-empty result is required
    // before any request runs.
    ASSERT_FALSE(mbtest::pinCertificate(data.filePath(QStringLiteral("WebDAVSrvCerts")), server.certFile(),
                                        QStringLiteral("localhost"))
                     .isEmpty());
    FakePrompter prompter;
    // The connection judges through this trust object, whose logger discards everything. Its
    // in-memory trust carries over between requests.
    mb::CertificateTrust trust(QStringLiteral("WebDAVSrvCerts"), [](int, const QString&) {});
    mb::HttpConnection http(trust);
    const QString byName = QStringLiteral("https://localhost:%1/dav/").arg(server.httpsPort());
    const QString byAddress = QStringLiteral("https://127.0.0.1:%1/dav/").arg(server.httpsPort());

    // A status above zero means a response arrived, so TLS passed without a question because of
    // the pinned file.
    EXPECT_GT(http.perform(get(byName)).status, 0) << "trusted for localhost";
    EXPECT_TRUE(prompter.asked.empty());
    // The same handle, the same server under another name: asked about, and refused.
    EXPECT_THROW(http.perform(get(byAddress)), mb::TransferError);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].srvHost, QStringLiteral("127.0.0.1"));
    // Accepted for that name now: it passes, and the first name still does.
    prompter.answers = {{true, false}};
    EXPECT_GT(http.perform(get(byAddress)).status, 0);
    // The request by name passes without a question, so accepting another host did not replace the
    // pinned trust.
    EXPECT_GT(http.perform(get(byName)).status, 0);
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].srvHost, QStringLiteral("127.0.0.1"));
    // Back and forth on new connections: each judged for its host, no more questions.
    http.close();
    EXPECT_GT(http.perform(get(byAddress)).status, 0);
    EXPECT_GT(http.perform(get(byName)).status, 0);
    EXPECT_EQ(prompter.asked.size(), 2u);
}

} // namespace
