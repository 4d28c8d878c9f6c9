/*
 * Builds a pugixml document of a declaration, a root and one text child per property. It
 * serialises the document through CrLfWriter, which turns line ends into CR LF and each CR in a
 * value into a character reference. It then saves the bytes through writePrivateFile and raises on
 * failure. Each typed operator() writes its value as text that ProfileReader reads back.
 */
#include "shared/profiles/ProfileWriter.h"

#include "shared/platform/DataPaths.h"
#include "shared/text/LosslessUtf8.h"
#include "shared/text/NameInMessage.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace mb {

namespace {

// Gives the layout CR LF line ends. The layout writes no CR of its own, so a CR
// comes from a value and is written as a reference to survive line-end
// normalisation when read back.
class CrLfWriter : public pugi::xml_writer {
public:
    QByteArray out;
    void write(const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        for (size_t i = 0; i < size; ++i) {
            // A LF inside a value also becomes CR LF, and reading turns that back into LF by the
            // XML end-of-line rule, while "&#13;" restores a literal CR.
            if (p[i] == '\n')
                out.append("\r\n");
            else if (p[i] == '\r')
                out.append("&#13;");
            else
                out.append(p[i]);
        }
    }
};

} // namespace

struct ProfileWriter::Document {
    pugi::xml_document doc;
    pugi::xml_node root;
};

ProfileWriter::ProfileWriter(const char* rootName) : doc_(std::make_unique<Document>()) {
    pugi::xml_node declaration = doc_->doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    doc_->root = doc_->doc.append_child(rootName);
}

ProfileWriter::~ProfileWriter() = default;

void ProfileWriter::add(const char* name, const QByteArray& text) {
    // set_value takes a C string, so text with an embedded zero byte is cut at that byte.
    doc_->root.append_child(name).append_child(pugi::node_pcdata).set_value(text.constData());
}

void ProfileWriter::operator()(const char* name, const QString& value) {
    // An empty string writes no child, so reading it back leaves the property at its default.
    if (!value.isEmpty())
        add(name, encodeUtf8(value));
}

void ProfileWriter::operator()(const char* name, qint32 value) {
    add(name, QByteArray::number(value));
}

void ProfileWriter::operator()(const char* name, bool value) {
    add(name, value ? "True" : "False");
}

void ProfileWriter::operator()(const char* name, TFtpsMode value) {
    add(name, ftpsModeName(value).toLatin1());
}

QByteArray ProfileWriter::bytes() const {
    CrLfWriter writer;
    doc_->doc.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    return writer.out;
}

void ProfileWriter::save(const QString& fileName) const {
    QString error;
    if (!writePrivateFile(fileName, bytes(), &error))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(nameInMessage(fileName), error)
                                     .toStdString());
}

} // namespace mb
