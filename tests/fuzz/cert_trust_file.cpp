// Certificate trust files as the TLS clients read them: any bytes as a
// certificate file (PKCS #12 first, with or without a password; PEM; one DER
// certificate), and as a ".pfx" file of a trust folder. A certificate that
// reads must be stored and read back as the same certificate, trusted for its
// host; a trust folder's file is loaded or skipped, never both, never lost.
#include "FuzzSupport.h"

#include "runner/trust/CertTrustStore.h"
#include "runner/trust/CertificateFile.h"
#include "runner/trust/ServerCertificate.h"

#include <QDir>

namespace {

const QString kHost = QStringLiteral("host.example");

// A fresh, empty folder of the scratch folder.
QString emptyFolder(const QString& name) {
    const QString folder = fuzz::scratchFolder() + u'/' + name;
    QDir(folder).removeRecursively();
    return folder;
}

// The certificate that was read, stored as the clients store one, loads back the same.
void checkStoredAgain(const mb::ServerCertificate& cert) {
    const QString folder = emptyFolder(QStringLiteral("saved"));
    fuzz::check(mb::CertTrustStore::save(folder, kHost, cert), "a certificate that reads can be stored");
    mb::CertTrustStore store;
    int skipped = 0;
    store.load(folder, [&skipped](const QString&) { ++skipped; });
    fuzz::check(skipped == 0 && store.size() == 1, "a stored certificate loads");
    fuzz::check(store.trusts(kHost, cert), "a stored certificate is trusted for its host");
    fuzz::check(!store.trusts(QStringLiteral("other.example"), cert), "and for no other host");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    const QByteArray password = (mode & 1) ? in.chunk(32) : QByteArray();
    const QByteArray bytes = in.rest();

    const std::optional<mb::CertificateBundle> bundle = mb::readCertificateFile(bytes, password);
    std::optional<mb::ServerCertificate> cert;
    if (bundle) {
        fuzz::check(bundle->cert != nullptr, "a file that reads has a certificate");
        cert = mb::ServerCertificate::fromX509(bundle->cert.get());
        fuzz::check(cert.has_value(), "a certificate that reads has a DER form");
        fuzz::check(mb::ServerCertificate::fromDer(cert->der()) == cert, "its DER form reads back the same");
        fuzz::check(cert->md5Hex().size() == 32 && cert->sha1Hex().size() == 40,
                    "fingerprints have their length");
        if (mode & 2)
            checkStoredAgain(*cert);
    }

    if (mode & 4) {
        // The trust folder reads its files with an empty password.
        const QString folder = emptyFolder(QStringLiteral("FTPSSrvCerts"));
        QDir().mkpath(folder);
        fuzz::writeScratchFile(QStringLiteral("FTPSSrvCerts/") + kHost +
                                   QStringLiteral(".0123456789abcdef0123456789abcdef.pfx"),
                               bytes);
        mb::CertTrustStore store;
        int skipped = 0;
        store.load(folder, [&skipped](const QString&) { ++skipped; });
        fuzz::check(store.size() + skipped == 1, "every trust file is loaded or skipped");
        if (cert && password.isEmpty())
            fuzz::check(store.trusts(kHost, *cert), "a trust file that reads is trusted for its host");
    }
    return 0;
}
