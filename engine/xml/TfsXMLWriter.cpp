/*
 * Serialises an element tree to the stream in the form the reader parses. Tags collect in a buffer
 * that goes to the stream once it passes kFlushSize, and again at the end of WriteRootItem.
 * WriteHeader only appends, so its text leaves with the tree's first flush. WriteRootItem checks
 * the whole tree first and then walks it without recursion.
 */
#include "engine/xml/TfsXMLWriter.h"

#include "engine/xml/TfsXMLItem.h"
#include "engine/xml/XmlText.h"
#include "shared/text/LosslessUtf8.h"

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
    buffer_.append(encodeUtf8(item.Name()));
    // The reader takes the text after the first blank and drops one blank
    // before the ">": text that starts or ends with blanks keeps them.
    if (!item.Text().isEmpty()) {
        buffer_.append(' ');
        buffer_.append(encodeUtf8(item.Text()));
        // With children the tag ends in ">", and the reader drops one blank before it. Text `x="1"
        // ` is written as `<a x="1"  >` and reads back as `x="1" `. Before "/>" no blank is
        // dropped.
        if (item.Count() > 0 && item.Text().endsWith(QLatin1Char(' ')))
            buffer_.append(' ');
    }
    buffer_.append(item.Count() == 0 ? "/>" : ">");
    if (autoIndent_)
        buffer_.append("\r\n");
    flushIfFull();
}

void TfsXMLWriter::closeTag(const TfsXMLItem& item, int level) {
    buffer_.append(autoIndent_ ? 2 * level : 0, ' ');
    buffer_.append("</");
    buffer_.append(encodeUtf8(item.Name()));
    buffer_.append('>');
    if (autoIndent_)
        buffer_.append("\r\n");
    flushIfFull();
}

void TfsXMLWriter::CheckRootItem(const TfsXMLItem& root) {
    // This root is written as "</>", which the reader takes as an empty name and so as no element.
    if (root.Name().isEmpty() && root.Text().isEmpty() && root.Count() == 0)
        return;
    std::vector<const TfsXMLItem*> pending{&root};
    while (!pending.empty()) {
        const TfsXMLItem* item = pending.back();
        pending.pop_back();
        if (!isXmlName(item->Name()))
            raiseInvalidXmlName(item->Name());
        if (!item->Text().isEmpty() && !isXmlAttributeText(item->Text()))
            raiseInvalidXmlAttributeText(item->Text());
        for (int i = 0; i < item->Count(); ++i)
            pending.push_back(item->GetItems(i));
    }
}

void TfsXMLWriter::WriteRootItem(const TfsXMLItem& item) {
    CheckRootItem(item);
    // An explicit stack of open elements and the next child of each: a tree of
    // any depth is written without recursion.
    std::vector<std::pair<const TfsXMLItem*, int>> open;
    openTag(item, 0);
    if (item.Count() > 0)
        open.emplace_back(&item, 0);
    while (!open.empty()) {
        // The binding is taken anew on each pass, since emplace_back may move the vector. Children
        // are written at depth open.size() and their parent's end tag at one less: a root r with
        // one leaf c gives "<r><c/></r>".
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
