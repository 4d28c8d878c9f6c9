#include "runner/clients/webdav/Multistatus.h"

#include <QTimeZone>
#include <QUrl>

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <stdexcept>

namespace mb {

namespace {

constexpr const char* kDav = "DAV:";

// The namespace URI of an element: the nearest declaration of its prefix
// (or of the default namespace) on it or an ancestor.
QByteArray namespaceOf(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    const QByteArray attr = colon ? "xmlns:" + QByteArray(name, colon - name) : QByteArray("xmlns");
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(attr.constData()))
            return QByteArray(a.value());
    return {};
}

const char* localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isDav(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(localName(node), local) == 0 &&
           namespaceOf(node) == kDav;
}

// The first child element of the DAV: name.
pugi::xml_node davChild(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c : parent.children())
        if (isDav(c, local))
            return c;
    return {};
}

QString textOf(const pugi::xml_node& node) {
    return QString::fromUtf8(node.child_value()).trimmed();
}

// "HTTP/1.1 200 OK": whether the code is 2xx. A propstat without a status is taken as given.
bool statusOk(const pugi::xml_node& propstat) {
    const pugi::xml_node status = davChild(propstat, "status");
    if (!status)
        return true;
    const QStringList words = textOf(status).split(u' ', Qt::SkipEmptyParts);
    const int code = words.value(1).toInt();
    return code >= 200 && code < 300;
}

void readProperties(const pugi::xml_node& prop, DavResource& r) {
    for (pugi::xml_node p : prop.children()) {
        if (p.type() != pugi::node_element || namespaceOf(p) != kDav)
            continue;
        const char* name = localName(p);
        if (std::strcmp(name, "displayname") == 0) {
            r.displayName = textOf(p);
        } else if (std::strcmp(name, "resourcetype") == 0) {
            r.isCollection = bool(davChild(p, "collection"));
        } else if (std::strcmp(name, "getcontentlength") == 0) {
            bool ok = false;
            const qint64 n = textOf(p).toLongLong(&ok);
            if (ok && n >= 0)
                r.contentLength = n;
        } else if (std::strcmp(name, "creationdate") == 0) {
            QDateTime t = QDateTime::fromString(textOf(p), Qt::ISODateWithMs);
            r.created = t.isValid() ? t : parseHttpDate(textOf(p));
        } else if (std::strcmp(name, "getlastmodified") == 0) {
            QDateTime t = parseHttpDate(textOf(p));
            r.lastModified = t.isValid() ? t : QDateTime::fromString(textOf(p), Qt::ISODateWithMs);
        }
    }
}

int monthOf(const QString& name) {
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name.compare(QLatin1String(months[size_t(i)]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QDateTime utcOf(int year, int month, int day, const QString& clock) {
    const QTime time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
    const QDate date(year, month, day);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime parseHttpDate(const QString& text) {
    QStringList w = text.simplified().split(u' ');
    if (w.size() == 6 && w[0].endsWith(u',')) // Tue, 02 Jan 2024 03:04:05 GMT
        return utcOf(w[3].toInt(), monthOf(w[2]), w[1].toInt(), w[4]);
    if (w.size() == 4 && w[0].endsWith(u',')) { // Tuesday, 02-Jan-24 03:04:05 GMT
        const QStringList d = w[1].split(u'-');
        if (d.size() != 3)
            return {};
        int year = d[2].toInt();
        year += year < 70 ? 2000 : (year < 100 ? 1900 : 0);
        return utcOf(year, monthOf(d[1]), d[0].toInt(), w[2]);
    }
    if (w.size() == 5) // Tue Jan  2 03:04:05 2024
        return utcOf(w[4].toInt(), monthOf(w[1]), w[2].toInt(), w[3]);
    return {};
}

QString davHrefPath(const QString& href) {
    QString path = href;
    if (const qsizetype scheme = path.indexOf(QStringLiteral("://")); scheme >= 0) {
        const qsizetype slash = path.indexOf(u'/', scheme + 3);
        path = slash < 0 ? QStringLiteral("/") : path.mid(slash);
    }
    path = QUrl::fromPercentEncoding(path.toUtf8());
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString davHrefName(const QString& href) {
    const QString path = davHrefPath(href);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

std::vector<DavResource> readMultistatus(const QByteArray& body) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        throw std::runtime_error(std::string("the answer is not XML: ") + parsed.description());
    const pugi::xml_node root = doc.document_element();
    if (!isDav(root, "multistatus"))
        throw std::runtime_error("the answer is not a multistatus document");
    std::vector<DavResource> out;
    for (pugi::xml_node response : root.children()) {
        if (!isDav(response, "response"))
            continue;
        DavResource r;
        r.href = textOf(davChild(response, "href"));
        if (r.href.isEmpty())
            continue;
        for (pugi::xml_node propstat : response.children())
            if (isDav(propstat, "propstat") && statusOk(propstat))
                if (const pugi::xml_node prop = davChild(propstat, "prop"))
                    readProperties(prop, r);
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace mb
