#include "engine/xml/TfsXMLWriter.h"

#include "engine/xml/TfsXMLItem.h"

#include <utility>
#include <vector>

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

void TfsXMLWriter::openTag(const TfsXMLItem& item, int level) {
    buffer_.append(autoIndent_ ? 2 * level : 0, ' ');
    buffer_.append('<');
    buffer_.append(item.Name().toUtf8());
    if (!item.Text().isEmpty()) {
        if (!item.Text().startsWith(QLatin1Char(' ')))
            buffer_.append(' ');
        buffer_.append(item.Text().toUtf8());
    }
    buffer_.append(item.Count() == 0 ? "/>" : ">");
    if (autoIndent_)
        buffer_.append("\r\n");
    flushIfFull();
}

void TfsXMLWriter::closeTag(const TfsXMLItem& item, int level) {
    buffer_.append(autoIndent_ ? 2 * level : 0, ' ');
    buffer_.append("</");
    buffer_.append(item.Name().toUtf8());
    buffer_.append('>');
    if (autoIndent_)
        buffer_.append("\r\n");
    flushIfFull();
}

void TfsXMLWriter::WriteRootItem(const TfsXMLItem& item) {
    // An explicit stack of open elements and the next child of each: a tree of
    // any depth is written without recursion.
    std::vector<std::pair<const TfsXMLItem*, int>> open;
    openTag(item, 0);
    if (item.Count() > 0)
        open.emplace_back(&item, 0);
    while (!open.empty()) {
        auto& [parent, next] = open.back();
        if (next == parent->Count()) {
            closeTag(*parent, static_cast<int>(open.size()) - 1);
            open.pop_back();
            continue;
        }
        const TfsXMLItem* child = parent->GetItems(next++);
        openTag(*child, static_cast<int>(open.size()));
        if (child->Count() > 0)
            open.emplace_back(child, 0);
    }
    flush();
}

} // namespace mb
