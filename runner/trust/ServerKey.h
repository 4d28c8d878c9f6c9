#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mb {

// An SSH server's public key as trust files hold it: the algorithm name and
// the key in its wire form.
struct ServerKey {
    QByteArray type; // such as "ssh-ed25519"
    QByteArray blob;

    // Fingerprints over the wire form, in lower-case hex without separators.
    QString md5Hex() const;
    QString sha1Hex() const;
    // OpenSSH's one-line form, "type base64", ending in CR LF.
    QByteArray toOpenSshLine() const;

    // Reads the one-line form ("type base64 [comment]") or the RFC 4716 form.
    // Empty when the text holds neither or the key's own type name disagrees.
    static std::optional<ServerKey> parse(const QByteArray& text);
    // The key from its wire form; empty when the wire form is malformed.
    static std::optional<ServerKey> fromBlob(const QByteArray& blob);

    bool operator==(const ServerKey& other) const { return blob == other.blob; }
};

} // namespace mb
