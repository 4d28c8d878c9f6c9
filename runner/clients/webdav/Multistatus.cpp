#include "runner/clients/webdav/Multistatus.h"

#include <QTimeZone>
#include <QUrl>

#include <array>
#include <cstring>
#include <stdexcept>

namespace mb {

namespace {

constexpr const char16_t* kDav = u"DAV:";

[[noreturn]] void notXml(const QString& why) {
    throw std::runtime_error("the answer is not XML: " + why.toStdString());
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

MultistatusReader::MultistatusReader(Found found) : found_(std::move(found)) {
    xml_.setNamespaceProcessing(true);
}

void MultistatusReader::feed(const char* data, qsizetype size) {
    xml_.addData(QByteArray(data, size));
    readAvailable();
}

void MultistatusReader::finish() {
    readAvailable();
    if (xml_.hasError())
        notXml(xml_.errorString());
    if (!rootSeen_)
        throw std::runtime_error("the answer is not a multistatus document");
    if (!xml_.atEnd() || depth_ != 0)
        notXml(QStringLiteral("the answer ends early"));
}

void MultistatusReader::readAvailable() {
    while (!xml_.atEnd()) {
        switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            if (collecting_ != Collect::Nothing && depth_ == collectDepth_) {
                if (text_.size() + xml_.text().size() > kMaxText)
                    throw std::runtime_error("the answer holds a text longer than a property's can be");
                text_ += xml_.text();
            }
            break;
        case QXmlStreamReader::DTD:
            throw std::runtime_error("the answer holds a document type declaration");
        case QXmlStreamReader::Invalid:
            // Out of data for now: more comes with the next feed.
            if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return;
            notXml(xml_.errorString());
        default:
            break;
        }
    }
}

void MultistatusReader::startElement() {
    ++depth_;
    const bool dav = xml_.namespaceUri() == QStringView(kDav);
    const QStringView name = xml_.name();
    const auto collect = [&](Collect what) {
        collecting_ = what;
        collectDepth_ = depth_;
        text_.clear();
    };
    if (depth_ == 1) {
        if (!dav || name != u"multistatus")
            throw std::runtime_error("the answer is not a multistatus document");
        rootSeen_ = true;
    } else if (depth_ == 2) {
        if (dav && name == u"response") {
            inResponse_ = true;
            hrefTaken_ = false;
            resource_ = DavResource();
        }
    } else if (depth_ == 3 && inResponse_ && dav) {
        if (name == u"href" && !hrefTaken_) {
            collect(Collect::Href);
        } else if (name == u"propstat") {
            inPropstat_ = true;
            statusTaken_ = propTaken_ = false;
            statusOk_ = true; // a propstat without a status is taken as given
            pending_ = Properties();
        }
    } else if (depth_ == 4 && inPropstat_ && dav) {
        if (name == u"status" && !statusTaken_)
            collect(Collect::Status);
        else if (name == u"prop" && !propTaken_)
            inProp_ = true;
    } else if (depth_ == 5 && inProp_) {
        property_ = dav ? name.toString() : QString();
        if (!property_.isEmpty())
            collect(Collect::Property);
        if (property_ == u"resourcetype")
            pending_.isCollection = false;
    } else if (depth_ == 6 && inProp_ && dav && property_ == u"resourcetype" && name == u"collection") {
        pending_.isCollection = true;
    }
}

void MultistatusReader::endText() {
    const QString t = text_.trimmed();
    text_.clear();
    switch (collecting_) {
    case Collect::Href:
        resource_.href = t;
        hrefTaken_ = true;
        break;
    case Collect::Status: {
        // "HTTP/1.1 200 OK": whether the code is 2xx.
        const int code = t.split(u' ', Qt::SkipEmptyParts).value(1).toInt();
        statusOk_ = code >= 200 && code < 300;
        statusTaken_ = true;
        break;
    }
    case Collect::Property:
        if (property_ == u"displayname") {
            pending_.displayName = t;
        } else if (property_ == u"getcontentlength") {
            bool ok = false;
            const qint64 n = t.toLongLong(&ok);
            if (ok && n >= 0)
                pending_.contentLength = n;
        } else if (property_ == u"creationdate") {
            const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
            pending_.created = iso.isValid() ? iso : parseHttpDate(t);
        } else if (property_ == u"getlastmodified") {
            const QDateTime http = parseHttpDate(t);
            pending_.lastModified = http.isValid() ? http : QDateTime::fromString(t, Qt::ISODateWithMs);
        }
        break;
    case Collect::Nothing:
        break;
    }
    collecting_ = Collect::Nothing;
}

void MultistatusReader::endElement() {
    if (collecting_ != Collect::Nothing && depth_ == collectDepth_)
        endText();
    if (depth_ == 5 && inProp_) {
        property_.clear();
    } else if (depth_ == 4 && inProp_) {
        inProp_ = false;
        propTaken_ = true;
    } else if (depth_ == 3 && inPropstat_) {
        inPropstat_ = false;
        if (statusOk_) {
            const Properties& p = pending_;
            if (p.displayName)
                resource_.displayName = *p.displayName;
            if (p.isCollection)
                resource_.isCollection = *p.isCollection;
            if (p.contentLength)
                resource_.contentLength = p.contentLength;
            if (p.created)
                resource_.created = *p.created;
            if (p.lastModified)
                resource_.lastModified = *p.lastModified;
        }
    } else if (depth_ == 2 && inResponse_) {
        inResponse_ = false;
        if (!resource_.href.isEmpty())
            found_(std::move(resource_));
        resource_ = DavResource();
    }
    --depth_;
}

std::vector<DavResource> readMultistatus(const QByteArray& body) {
    std::vector<DavResource> out;
    MultistatusReader reader([&](DavResource&& r) { out.push_back(std::move(r)); });
    reader.feed(body.constData(), body.size());
    reader.finish();
    return out;
}

} // namespace mb
