/*
 * Reads a WebDAV multistatus answer as a stream with expat. Each response's href, and the
 * properties of its 2xx propstats, are gathered into a DavResource and handed to a callback when
 * the response ends. Callers feed the body in any number of calls and then call finish. Element
 * depth and flags track where the parser stands. Limits on nesting, property text and unfinished
 * input stop oversized answers, and a document type declaration is refused. Exceptions from
 * handlers are stored and rethrown once expat has returned. Helpers parse HTTP dates and reduce an
 * href to a decoded path or name.
 */
#include "runner/clients/webdav/Multistatus.h"

#include <QTimeZone>
#include <QUrl>

#include <expat.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace mb {

namespace {

// Element names come as namespace URI, this separator and local name (or the
// local name alone, without a namespace).
constexpr char kSeparator = '\x01';
// Only elements whose namespace is exactly this count as DAV. Names without a namespace never do.
constexpr QByteArrayView kDav = "DAV:";
// The most one call of the parser is handed.
constexpr qsizetype kParseStep = 1 << 20;

std::runtime_error notXml(const char* why) {
    return std::runtime_error(std::string("the answer is not XML: ") + why);
}

// Returns 1 to 12, or 0 for an unknown name, which then makes the QDate invalid.
int monthOf(const QString& name) {
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name.compare(QLatin1String(months[size_t(i)]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// Returns a null QDateTime when the date or time does not exist, such as 31 Feb or 25:00:00.
QDateTime utcOf(int year, int month, int day, const QString& clock) {
    const QTime time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
    const QDate date(year, month, day);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

// simplified() collapses the double space of the asctime form, so "Tue Jan  2 03:04:05 2024"
// splits into 5 words.
QDateTime parseHttpDate(const QString& text) {
    QStringList w = text.simplified().split(u' ');
    if (w.size() == 6 && w[0].endsWith(u',')) // Tue, 02 Jan 2024 03:04:05 GMT
        return utcOf(w[3].toInt(), monthOf(w[2]), w[1].toInt(), w[4]);
    if (w.size() == 4 && w[0].endsWith(u',')) { // Tuesday, 02-Jan-24 03:04:05 GMT
        const QStringList d = w[1].split(u'-');
        if (d.size() != 3)
            return {};
        int year = d[2].toInt();
        // Two-digit years: 24 becomes 2024 and 99 becomes 1999. A four-digit year is kept.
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
    // Trailing slashes are removed, but "/" itself is kept.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString davHrefName(const QString& href) {
    const QString path = davHrefPath(href);
    // For "/" the name is empty.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

MultistatusReader::MultistatusReader(Found found)
    : found_(std::move(found)), parser_(XML_ParserCreateNS(nullptr, kSeparator), XML_ParserFree) {
    if (!parser_)
        throw std::bad_alloc();
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &MultistatusReader::onStart, &MultistatusReader::onEnd);
    XML_SetCharacterDataHandler(parser_.get(), &MultistatusReader::onText);
    XML_SetStartDoctypeDeclHandler(parser_.get(), &MultistatusReader::onDoctype);
    // Comments, processing instructions and the like: read, and passed over.
    XML_SetDefaultHandlerExpand(parser_.get(), &MultistatusReader::onOther);
}

MultistatusReader::~MultistatusReader() = default;

void MultistatusReader::feed(const char* data, qsizetype size) {
    // XML_Parse takes an int length, so large bodies go in steps: 2.5 MiB is parsed as 1 MiB, 1
    // MiB and 0.5 MiB.
    for (qsizetype at = 0; at < size; at += kParseStep)
        parse(data + at, std::min(kParseStep, size - at), false);
}

void MultistatusReader::finish() {
    // The final call closes the parse. An answer with no multistatus root, such as an empty body,
    // is refused here.
    parse(nullptr, 0, true);
    if (!rootSeen_)
        throw std::runtime_error("the answer is not a multistatus document");
}

void MultistatusReader::parse(const char* data, qsizetype size, bool last) {
    // Once a handler has failed, every later call rethrows that same error.
    if (error_)
        std::rethrow_exception(error_);
    if (XML_Parse(parser_.get(), data, int(size), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        // A stopped parser makes XML_Parse fail, and the handler's own error is the more exact
        // reason.
        if (error_)
            std::rethrow_exception(error_);
        throw notXml(XML_ErrorString(XML_GetErrorCode(parser_.get())));
    }
    // fed_ counts every byte handed in, and reached_ marks the end of the last event the parser
    // reported. The gap between them is what expat still buffers.
    fed_ += size;
    // What the parser holds until a piece ends grows with the piece.
    if (fed_ - reached_ > kMaxPiece)
        throw std::runtime_error("the answer holds a piece longer than a multistatus answer has");
}

void MultistatusReader::reached() {
    // The end offset of the current event in the whole input, counted across all feed calls.
    reached_ = qint64(XML_GetCurrentByteIndex(parser_.get())) + XML_GetCurrentByteCount(parser_.get());
}

void MultistatusReader::stop(std::exception_ptr error) {
    // Only the first error is kept. XML_FALSE means the parser cannot be resumed.
    if (!error_)
        error_ = std::move(error);
    XML_StopParser(parser_.get(), XML_FALSE);
}

// The parser is C: nothing may be thrown through it. What a handler throws
// stops the parser and is thrown once the parser has returned.
void MultistatusReader::onStart(void* self, const char* name, const char**) {
    auto* r = static_cast<MultistatusReader*>(self);
    // Progress is recorded before the handler runs, so the piece-length check sees this element as
    // reached even if it throws.
    r->reached();
    try {
        r->startElement(name);
    } catch (...) {
        r->stop(std::current_exception());
    }
}

void MultistatusReader::onEnd(void* self, const char*) {
    auto* r = static_cast<MultistatusReader*>(self);
    r->reached();
    try {
        r->endElement();
    } catch (...) {
        r->stop(std::current_exception());
    }
}

void MultistatusReader::onText(void* self, const char* data, int size) {
    auto* r = static_cast<MultistatusReader*>(self);
    r->reached();
    try {
        r->text(data, size);
    } catch (...) {
        r->stop(std::current_exception());
    }
}

void MultistatusReader::onDoctype(void* self, const char*, const char*, const char*, int) {
    // Any DOCTYPE stops the parse, so the answer's declarations are never acted on.
    static_cast<MultistatusReader*>(self)->stop(
        std::make_exception_ptr(std::runtime_error("the answer holds a document type declaration")));
}

void MultistatusReader::onOther(void* self, const char*, int) {
    // Only records progress, so comments and processing instructions also count toward the piece
    // limit.
    static_cast<MultistatusReader*>(self)->reached();
}

void MultistatusReader::text(const char* data, int size) {
    // Only text that sits directly in the collected element is kept. Text of nested elements is
    // dropped.
    if (collecting_ == Collect::Nothing || depth_ != collectDepth_)
        return;
    if (text_.size() + size > kMaxText)
        throw std::runtime_error("the answer holds a text longer than a property's can be");
    text_.append(data, size);
}

// Depths: 1 multistatus, 2 response, 3 href or propstat, 4 status or prop, 5 one property, 6 a
// child of resourcetype. Only the first href of a response, and the first status and prop of a
// propstat, are taken.
void MultistatusReader::startElement(const char* qualified) {
    if (++depth_ > kMaxDepth)
        throw std::runtime_error("the answer nests deeper than a multistatus answer does");
    const QByteArrayView full(qualified);
    const qsizetype cut = full.indexOf(kSeparator);
    const bool dav = cut >= 0 && full.first(cut) == kDav;
    const QByteArrayView name = cut >= 0 ? full.sliced(cut + 1) : full;
    const auto collect = [&](Collect what) {
        collecting_ = what;
        collectDepth_ = depth_;
        text_.clear();
    };
    if (depth_ == 1) {
        if (!dav || name != "multistatus")
            throw std::runtime_error("the answer is not a multistatus document");
        rootSeen_ = true;
    } else if (depth_ == 2) {
        if (dav && name == "response") {
            inResponse_ = true;
            hrefTaken_ = false;
            resource_ = DavResource();
        }
    } else if (depth_ == 3 && inResponse_ && dav) {
        if (name == "href" && !hrefTaken_) {
            collect(Collect::Href);
        } else if (name == "propstat") {
            inPropstat_ = true;
            statusTaken_ = propTaken_ = false;
            statusOk_ = true; // a propstat without a status is taken as given
            pending_ = Properties();
        }
    } else if (depth_ == 4 && inPropstat_ && dav) {
        if (name == "status" && !statusTaken_)
            collect(Collect::Status);
        else if (name == "prop" && !propTaken_)
            inProp_ = true;
    } else if (depth_ == 5 && inProp_) {
        // A property outside the DAV namespace leaves property_ empty, so its text is not
        // collected.
        property_ = dav ? name.toByteArray() : QByteArray();
        if (!property_.isEmpty())
            collect(Collect::Property);
        // A resourcetype element means a plain resource unless a DAV collection child follows at
        // depth 6.
        if (property_ == "resourcetype")
            pending_.isCollection = false;
    } else if (depth_ == 6 && inProp_ && dav && property_ == "resourcetype" && name == "collection") {
        pending_.isCollection = true;
    }
}

void MultistatusReader::endText() {
    const QString t = QString::fromUtf8(text_).trimmed();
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
        if (property_ == "displayname") {
            pending_.displayName = t;
        } else if (property_ == "getcontentlength") {
            bool ok = false;
            const qint64 n = t.toLongLong(&ok);
            // A length that is not a number, or is negative, leaves contentLength unset.
            if (ok && n >= 0)
                pending_.contentLength = n;
        } else if (property_ == "creationdate") {
            // creationdate tries ISO first and getlastmodified tries the HTTP form first. Each
            // falls back to the other form.
            const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
            pending_.created = iso.isValid() ? iso : parseHttpDate(t);
        } else if (property_ == "getlastmodified") {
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
    // Collection ends when the element that started it closes.
    if (collecting_ != Collect::Nothing && depth_ == collectDepth_)
        endText();
    if (depth_ == 5 && inProp_) {
        property_.clear();
    } else if (depth_ == 4 && inProp_) {
        inProp_ = false;
        propTaken_ = true;
    } else if (depth_ == 3 && inPropstat_) {
        inPropstat_ = false;
        // Properties from a propstat with a non-2xx status are dropped, so a 404 propstat never
        // overrides values.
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
        // A response without an href is not reported.
        if (!resource_.href.isEmpty())
            found_(std::move(resource_));
        resource_ = DavResource();
    }
    // Depth goes down last, so every check above uses the depth of the closing element.
    --depth_;
}

// Parses a whole body at once and returns the resources in document order.
std::vector<DavResource> readMultistatus(const QByteArray& body) {
    std::vector<DavResource> out;
    MultistatusReader reader([&](DavResource&& r) { out.push_back(std::move(r)); });
    reader.feed(body.constData(), body.size());
    reader.finish();
    return out;
}

} // namespace mb
