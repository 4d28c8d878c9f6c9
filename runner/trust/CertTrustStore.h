#pragma once

#include "runner/trust/ServerCertificate.h"

#include <QString>

#include <functional>
#include <vector>

namespace mb {

// The trusted server certificates of one TLS client (FTPS, WebDAV or S3),
// loaded from the client's trust folder. A certificate is trusted for the
// host it was stored for (as the client names the server), never for another
// server that presents the same certificate.
class CertTrustStore {
public:
    // Files are named host + "." + MD5 of the DER certificate + ".pfx": PKCS #12
    // with an empty password.
    static QString fileName(const QString& host, const ServerCertificate& cert);

    // Reads every "*.pfx" file of folder (created when missing, 0700). A file
    // whose name does not name a host and an MD5, or that does not load, is
    // skipped and handed to skipped.
    void load(const QString& folder, const std::function<void(const QString& path)>& skipped);

    bool trusts(const QString& host, const ServerCertificate& cert) const;
    void add(const QString& host, const ServerCertificate& cert);
    // Writes the certificate's file into folder (0600). False when host cannot
    // be part of a file name or the file cannot be written.
    static bool save(const QString& folder, const QString& host, const ServerCertificate& cert);

    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }

private:
    struct Entry {
        QString host;
        ServerCertificate cert;
    };
    std::vector<Entry> entries_;
};

} // namespace mb
