#pragma once

#include <QByteArray>
#include <QIODevice>

namespace mb {

class TfsXMLItem;

// Byte-level writer of the XML subset, buffered in blocks of 4096 bytes.
class TfsXMLWriter {
public:
    explicit TfsXMLWriter(QIODevice& stream) : stream_(stream) {}
    TfsXMLWriter(const TfsXMLWriter&) = delete;
    TfsXMLWriter& operator=(const TfsXMLWriter&) = delete;

    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool on) { autoIndent_ = on; }

    void WriteHeader();
    // Writes the element tree, then flushes the buffer. Checks the tree
    // first, so that a refused tree writes nothing.
    void WriteRootItem(const TfsXMLItem& item);
    // Raises unless every element of the tree reads back as it is: each has
    // a name and attribute text that a document can hold (XmlText.h). A
    // root alone without a name or attributes is the empty document.
    static void CheckRootItem(const TfsXMLItem& item);

private:
    // The start tag ("/>" for an element without children) and the end tag.
    void openTag(const TfsXMLItem& item, int level);
    void closeTag(const TfsXMLItem& item, int level);
    void flushIfFull();
    void flush();

    QIODevice& stream_;
    bool autoIndent_ = false;
    QByteArray buffer_;
};

} // namespace mb
