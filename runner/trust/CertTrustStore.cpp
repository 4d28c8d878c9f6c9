/*
 * Keeps a list of host and certificate pairs, filled by load from the .pfx files of a folder and
 * by add, and asked by trusts with a host match that ignores case. save writes one pair to disk as
 * a PKCS #12 file with no key and an empty password, named by fileName after the host and the
 * certificate's MD5. load gets the host back from that name through hostOf and the certificate
 * through readCertificateFile. add skips a pair that trusts already accepts, so loading the same
 * folder twice adds nothing.
 */
#include "runner/trust/CertTrustStore.h"

#include "runner/trust/CertificateFile.h"
#include "shared/platform/DataPaths.h"

#include <QDir>
#include <QFile>

#include <openssl/err.h>
#include <openssl/pkcs12.h>

namespace mb {

namespace {

// A file above one MiB is not read; load hands it to skipped.
constexpr qint64 kMaxTrustFileSize = 1024 * 1024;

// Exactly 32 hex digits in either case, as the MD5 part of a name made by fileName.
bool isMd5Hex(const QString& s) {
    if (s.size() != 32)
        return false;
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// "host.md5.pfx" -> host; empty when the name is not of that form.
QString hostOf(const QString& name) {
    static const QString suffix = QStringLiteral(".pfx");
    if (!name.endsWith(suffix, Qt::CaseInsensitive))
        return {};
    const QString stem = name.left(name.size() - suffix.size());
    const qsizetype dot = stem.lastIndexOf(u'.');
    // A dot at index 0 means an empty host, so ".<md5>.pfx" gives no host; "a.b.<md5>.PFX" gives
    // "a.b", because the last dot is the one taken.
    if (dot <= 0 || !isMd5Hex(stem.mid(dot + 1)))
        return {};
    return stem.left(dot);
}

// Refuses a host that, put in front of the file name, would name the folder itself, its parent or
// another folder, or cut the path at a NUL.
bool usableInFileName(const QString& host) {
    return !host.isEmpty() && host != u"." && host != u".." && !host.contains(u'/') &&
           !host.contains(QChar(0));
}

} // namespace

QString CertTrustStore::fileName(const QString& host, const ServerCertificate& cert) {
    return host + u'.' + cert.md5Hex() + QStringLiteral(".pfx");
}

void CertTrustStore::load(const QString& folder, const std::function<void(const QString&)>& skipped) {
    ensurePrivateDir(folder);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.pfx")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString host = hostOf(info.fileName());
        std::optional<ServerCertificate> cert;
        // A misnamed or oversized file is never opened; like a file that fails to load, it leaves
        // cert empty and reaches skipped.
        if (!host.isEmpty() && info.size() <= kMaxTrustFileSize) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly)) {
                // Read with an empty password, the one save writes with.
                const std::optional<CertificateBundle> b = readCertificateFile(f.readAll(), {});
                if (b)
                    cert = ServerCertificate::fromX509(b->cert.get());
            }
        }
        if (cert)
            add(host, *cert);
        else if (skipped)
            skipped(info.filePath());
    }
}

bool CertTrustStore::trusts(const QString& host, const ServerCertificate& cert) const {
    // A linear search: the certificate must be equal, and the host must match apart from case.
    for (const Entry& e : entries_)
        if (e.cert == cert && e.host.compare(host, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CertTrustStore::add(const QString& host, const ServerCertificate& cert) {
    if (!trusts(host, cert))
        entries_.push_back({host, cert});
}

bool CertTrustStore::save(const QString& folder, const QString& host, const ServerCertificate& cert) {
    if (!usableInFileName(host) || !ensurePrivateDir(folder))
        return false;
    const X509Ptr x = cert.x509();
    if (!x)
        return false;
    // Packs only the certificate, with no private key and an empty password, so load can read it
    // back.
    PKCS12* p12 = PKCS12_create("", nullptr, nullptr, x.get(), nullptr, 0, 0, 0, 0, 0);
    if (p12 == nullptr) {
        // Leaves no error queued for later OpenSSL calls.
        ERR_clear_error();
        return false;
    }
    unsigned char* out = nullptr;
    const int n = i2d_PKCS12(p12, &out);
    PKCS12_free(p12);
    if (n <= 0)
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    // The name puts the MD5 after the host, so two certificates for one host get two files.
    return writePrivateFile(folder + u'/' + fileName(host, cert), bytes);
}

} // namespace mb
