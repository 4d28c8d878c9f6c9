#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace mb {

// One resource of a WebDAV multistatus answer, with the "DAV:" properties
// that a 2xx propstat gave.
struct DavResource {
    QString href; // as the server wrote it
    QString displayName;
    bool isCollection = false;
    std::optional<qint64> contentLength;
    QDateTime created;      // creationdate; invalid when not given or unreadable
    QDateTime lastModified; // getlastmodified, the same
};

// Reads a PROPFIND answer: the "multistatus" element and its "response"
// elements, each matched by its namespace URI "DAV:" whatever prefix the
// server chose. Elements of other namespaces are passed over. Throws
// std::runtime_error for a body that is not a multistatus document.
std::vector<DavResource> readMultistatus(const QByteArray& body);

// The path of an href (a full URL or an absolute path), percent-decoded,
// without trailing "/" (the root stays "/").
QString davHrefPath(const QString& href);
// The last segment of an href's path, decoded: the name a resource goes by
// when the server gives no display name.
QString davHrefName(const QString& href);

// An HTTP date (RFC 1123, "Tue, 02 Jan 2024 03:04:05 GMT", or RFC 850 and
// asctime forms); invalid when the text is none of them.
QDateTime parseHttpDate(const QString& text);

} // namespace mb
