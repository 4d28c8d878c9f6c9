#include "engine/xml/TfsXMLWriter.h"

#include "engine/xml/TfsXMLItem.h"

namespace mb {

namespace {
constexpr qsizetype kFlushSize = 4096;
}

void TfsXMLWriter::flush() {
    if (!buffer_.isEmpty()) {
        stream_.write(buffer_);
        buffer_.clear();
    }
}

void TfsXMLWriter::flushIfFull() {
    if (buffer_.size() > kFlushSize)
        flush();
}

void TfsXMLWriter::WriteHeader() {
    buffer_.append("<?xml version=\"1.0\"?>");
    if (autoIndent_)
        buffer_.append("\r\n");
}

void TfsXMLWriter::writeItem(const TfsXMLItem& item, int level) {
    const qsizetype indent = autoIndent_ ? 2 * level : 0;
    const QByteArray name = item.Name().toUtf8();
    buffer_.append(indent, ' ');
    buffer_.append('<');
    buffer_.append(name);
    if (!item.Text().isEmpty()) {
        if (!item.Text().startsWith(QLatin1Char(' ')))
            buffer_.append(' ');
        buffer_.append(item.Text().toUtf8());
    }
    if (item.Count() == 0) {
        buffer_.append("/>");
        if (autoIndent_)
            buffer_.append("\r\n");
        flushIfFull();
        return;
    }
    buffer_.append('>');
    if (autoIndent_)
        buffer_.append("\r\n");
    flushIfFull();
    for (int i = 0; i < item.Count(); ++i)
        writeItem(*item.GetItems(i), level + 1);
    buffer_.append(indent, ' ');
    buffer_.append("</");
    buffer_.append(name);
    buffer_.append('>');
    if (autoIndent_)
        buffer_.append("\r\n");
    flushIfFull();
}

void TfsXMLWriter::WriteRootItem(const TfsXMLItem& item) {
    writeItem(item, 0);
    flush();
}

} // namespace mb
