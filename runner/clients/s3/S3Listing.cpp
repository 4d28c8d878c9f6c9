/*
 * Turns the XML bodies of S3 answers into plain values with pugixml: a page of an object listing,
 * the bucket names, or the text of an error answer. Each reader loads the body into a document it
 * owns and matches elements by their local name, so "s3:Key" and "Key" are treated alike. rootOf
 * parses the body and checks the root element, throwing std::runtime_error if either fails;
 * readErrorText instead returns an empty string for such a body. A missing child comes back as a
 * null node with empty text, so absent fields read as empty or zero.
 */
#include "runner/clients/s3/S3Listing.h"

#include <QUrl>

#include <pugixml.hpp>

#include <cstring>
#include <stdexcept>

namespace mb {

namespace {

// The part of a qualified name after its last colon, or the whole name when there is none:
// "s3:Key" gives "Key".
const char* localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Returns the first element child with that local name, or a null node when there is none, so
// calls to child() and textOf() can be chained without checks.
pugi::xml_node child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && std::strcmp(localName(c), local) == 0)
            return c;
    return {};
}

// Returns the text of the node's first PCDATA child; this is empty for a null node or for an
// element with no text.
QByteArray textOf(const pugi::xml_node& node) {
    return QByteArray(node.child_value());
}

// The returned node points into doc, so the caller's document must outlive every use of it.
pugi::xml_node rootOf(pugi::xml_document& doc, const QByteArray& body, const char* expected) {
    const pugi::xml_parse_result parsed =
        doc.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        throw std::runtime_error(std::string("the answer is not XML: ") + parsed.description());
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(localName(root), expected) != 0)
        throw std::runtime_error(std::string("the answer is not a ") + expected);
    return root;
}

// Form-style decoding: each "+" becomes a blank before percent escapes are undone, so "a+b%2Bc"
// gives "a b+c". A literal plus arrives as %2B and survives.
QString urlDecoded(QByteArray text) {
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

} // namespace

S3ListPage readListObjectsV2(const QByteArray& body) {
    pugi::xml_document doc;
    const pugi::xml_node root = rootOf(doc, body, "ListBucketResult");
    // Only an EncodingType of "url", in any case and with any surrounding blanks, turns decoding
    // on. Without it, keys are read as UTF-8.
    const bool encoded = textOf(child(root, "EncodingType")).trimmed().compare("url", Qt::CaseInsensitive) == 0;
    S3ListPage page;
    // Only the exact text "true" counts as truncated; "True" or "1" end the listing.
    page.truncated = textOf(child(root, "IsTruncated")).trimmed() == "true";
    page.nextToken = textOf(child(root, "NextContinuationToken")).trimmed();
    if (page.truncated && page.nextToken.isEmpty())
        throw std::runtime_error("a truncated listing without a continuation token");
    for (pugi::xml_node c : root.children()) {
        if (c.type() != pugi::node_element || std::strcmp(localName(c), "Contents") != 0)
            continue;
        const pugi::xml_node key = child(c, "Key");
        if (!key)
            continue;
        S3Object o;
        o.key = encoded ? urlDecoded(textOf(key)) : QString::fromUtf8(textOf(key));
        // A key that is empty, even after decoding, is dropped just like a missing one.
        if (o.key.isEmpty())
            continue;
        bool ok = false;
        // A Size that is missing, not a number or negative becomes 0 instead of failing the page.
        const qint64 size = textOf(child(c, "Size")).trimmed().toLongLong(&ok);
        o.size = ok && size >= 0 ? size : 0;
        page.objects.push_back(std::move(o));
    }
    return page;
}

QStringList readBucketList(const QByteArray& body) {
    pugi::xml_document doc;
    const pugi::xml_node root = rootOf(doc, body, "ListAllMyBucketsResult");
    QStringList names;
    // A missing Buckets element is a null node with no children, which gives an empty list rather
    // than an error.
    for (pugi::xml_node b : child(root, "Buckets").children())
        if (b.type() == pugi::node_element && std::strcmp(localName(b), "Bucket") == 0)
            if (const QString name = QString::fromUtf8(textOf(child(b, "Name"))); !name.isEmpty())
                names << name;
    return names;
}

QString readErrorText(const QByteArray& body) {
    pugi::xml_document doc;
    // Unlike the other readers, this one never throws. A body that is not XML or not an Error
    // yields an empty string, so failed() can fall back to the HTTP reason.
    if (!doc.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default, pugi::encoding_auto))
        return {};
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(localName(root), "Error") != 0)
        return {};
    const QString code = QString::fromUtf8(textOf(child(root, "Code"))).trimmed();
    const QString message = QString::fromUtf8(textOf(child(root, "Message"))).trimmed();
    // Gives "Code: Message", or just the code when the message is empty.
    return message.isEmpty() ? code : code + QStringLiteral(": ") + message;
}

} // namespace mb
