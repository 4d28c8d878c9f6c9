#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct XML_ParserStruct;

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

// Reads a PROPFIND answer as it arrives: the "multistatus" element and its
// "response" elements, each matched by its namespace URI "DAV:" whatever
// prefix the server chose, each handed on as soon as it ends, so that the
// answer is never held whole. Elements of other namespaces are passed over,
// and so is a response without an href. Throws std::runtime_error for an
// answer that is not a multistatus document, one with a document type
// declaration (no entity is ever expanded), one with a text longer than any
// property's can be, one nested deeper than kMaxDepth, and one with a piece
// the parser must hold whole (a tag, a comment) longer than kMaxPiece: the
// memory a hostile answer can take stays small.
class MultistatusReader {
public:
    using Found = std::function<void(DavResource&& resource)>;
    static constexpr qsizetype kMaxText = 64 * 1024;
    static constexpr int kMaxDepth = 64;
    static constexpr qint64 kMaxPiece = 1024 * 1024;

    explicit MultistatusReader(Found found);
    ~MultistatusReader();
    MultistatusReader(const MultistatusReader&) = delete;
    MultistatusReader& operator=(const MultistatusReader&) = delete;

    // Reads what data completes; found hears each response that ends in it
    // (what found throws is thrown here).
    void feed(const char* data, qsizetype size);
    // The answer is complete: throws when it is not a whole multistatus document.
    void finish();

private:
    // The values one propstat gives, taken when its status is 2xx.
    struct Properties {
        std::optional<QString> displayName;
        std::optional<bool> isCollection;
        std::optional<qint64> contentLength;
        std::optional<QDateTime> created;
        std::optional<QDateTime> lastModified;
    };
    enum class Collect { Nothing, Href, Status, Property };

    void parse(const char* data, qsizetype size, bool last);
    void startElement(const char* name);
    void endElement();
    void text(const char* data, int size);
    void endText();
    // Stops the parser; parse throws error.
    void stop(std::exception_ptr error);

    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onText(void* self, const char* data, int size);
    static void onDoctype(void* self, const char* name, const char* system, const char* pub, int internal);
    static void onOther(void* self, const char* data, int size);
    // Notes how far the parser has read whole pieces.
    void reached();

    Found found_;
    std::unique_ptr<XML_ParserStruct, void (*)(XML_ParserStruct*)> parser_;
    std::exception_ptr error_;
    qint64 fed_ = 0;     // bytes handed to the parser
    qint64 reached_ = 0; // bytes the parser has read as whole pieces
    int depth_ = 0;
    bool rootSeen_ = false;
    bool inResponse_ = false, hrefTaken_ = false;
    bool inPropstat_ = false, statusTaken_ = false, statusOk_ = true;
    bool inProp_ = false, propTaken_ = false;
    Collect collecting_ = Collect::Nothing;
    int collectDepth_ = 0;
    QByteArray property_; // the DAV: property being read (local name)
    QByteArray text_;
    DavResource resource_;
    Properties pending_;
};

// A whole answer read by MultistatusReader.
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
