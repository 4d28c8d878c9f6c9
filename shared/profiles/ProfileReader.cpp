/*
 * Parses the whole profile file with pugixml once, in the constructor, and keeps the document and
 * its root element. Each typed operator() then looks up a root child by name through text() and
 * overwrites the given value only when the child exists and its text converts. A document without
 * a root leaves root null, so every lookup yields none.
 */
#include "shared/profiles/ProfileReader.h"

#include "shared/crypto/DECStream.h"
#include "shared/text/LosslessUtf8.h"
#include "shared/text/NameInMessage.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace mb {

struct ProfileReader::Document {
    pugi::xml_document doc;
    pugi::xml_node root;
};

ProfileReader::ProfileReader(const QString& fileName) : doc_(std::make_unique<Document>()) {
    const QByteArray bytes = readWholeFile(fileName);
    // Values of blanks only are kept as they stand.
    const pugi::xml_parse_result result =
        doc_->doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                              pugi::parse_default | pugi::parse_ws_pcdata_single);
    // A zero-byte file, or one with only a declaration or comments, reports no document element;
    // returning here leaves root null instead of raising.
    if (result.status == pugi::status_no_document_element)
        return;
    if (!result)
        throw std::runtime_error(QStringLiteral("\"%1\" is not well-formed XML: %2 at offset %3")
                                     .arg(nameInMessage(fileName), QString::fromUtf8(result.description()))
                                     .arg(result.offset)
                                     .toStdString());
    doc_->root = doc_->doc.document_element();
}

ProfileReader::~ProfileReader() = default;

std::optional<QString> ProfileReader::text(const char* name) const {
    if (!doc_->root)
        return std::nullopt;
    const pugi::xml_node child = doc_->root.child(name);
    if (!child)
        return std::nullopt;
    // Decoded losslessly, so bytes that are not UTF-8 survive as byte units; a child with no text
    // gives an empty string.
    return decodeUtf8(child.text().get());
}

void ProfileReader::operator()(const char* name, QString& value) const {
    if (auto t = text(name))
        value = *t;
}

void ProfileReader::operator()(const char* name, qint32& value) const {
    if (auto t = text(name)) {
        bool ok = false;
        // Base 10 only, so "0x10" raises, and so does a number out of range such as 3000000000.
        const qint32 number = t->toInt(&ok, 10);
        if (!ok)
            throw std::runtime_error(
                QStringLiteral("'%1' is not a valid integer value").arg(*t).toStdString());
        value = number;
    }
}

void ProfileReader::operator()(const char* name, bool& value) const {
    if (auto t = text(name)) {
        // Any other text, such as "1" or "yes", leaves the value unchanged.
        if (t->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            value = true;
        else if (t->compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            value = false;
    }
}

void ProfileReader::operator()(const char* name, TFtpsMode& value) const {
    if (auto t = text(name))
        if (auto mode = ftpsModeFromName(*t))
            value = *mode;
}

} // namespace mb
