/*
 * Parses the XML subset from a stream into an element tree. Bytes arrive through a 4096-byte block
 * that readByte, fillBlock and skipPast refill when it is used up. Each of them advances position_
 * by every byte it consumes, so the destructor can seek back to just after the last one. readTag
 * skips character data up to the next '<', drops comments, and splits a tag into its name and
 * attribute text, sharing decoded names through nameOf. ReadHeader comes first; ReadRootItem then
 * builds the tree with an explicit stack of open elements.
 */
#include "engine/xml/TfsXMLReader.h"

#include "engine/xml/TfsXMLItem.h"
#include "engine/xml/XmlText.h"
#include "shared/text/LosslessUtf8.h"

#include <cstring>
#include <vector>

namespace mb {

// A sequential device counts from 0 and reports only what is available now; a seekable one counts
// from where the stream already stands.
TfsXMLReader::TfsXMLReader(QIODevice& stream) : stream_(stream) {
    start_ = stream.isSequential() ? 0 : stream.pos();
    position_ = start_;
    size_ = stream.isSequential() ? stream.bytesAvailable() : stream.size();
}

TfsXMLReader::~TfsXMLReader() {
    // Leave the stream behind the last byte consumed, not behind the buffered block.
    if (!stream_.isSequential())
        stream_.seek(position_);
}

void TfsXMLReader::RaiseException() {
    raiseInvalidXmlFormat();
}

bool TfsXMLReader::readByte(char& c) {
    if (blockPos_ == blockEnd_) {
        const qint64 n = stream_.read(block_, kBlockSize);
        if (n <= 0)
            return false;
        blockPos_ = 0;
        blockEnd_ = int(n);
    }
    c = block_[blockPos_++];
    ++position_;
    return true;
}

// Ends at a '>' that directly follows two dashes: "x-->" ends the comment, "x->" does not. The end
// of data inside a comment is a format error.
void TfsXMLReader::skipComment() {
    int dashes = 0;
    char c;
    for (;;) {
        if (!readByte(c))
            RaiseException();
        if (dashes == 2) {
            if (c == '>')
                return;
            dashes = 0;
        } else if (c == '-') {
            ++dashes;
        } else {
            dashes = 0;
        }
    }
}

bool TfsXMLReader::fillBlock() {
    if (blockPos_ < blockEnd_)
        return true;
    const qint64 n = stream_.read(block_, kBlockSize);
    if (n <= 0)
        return false;
    blockPos_ = 0;
    blockEnd_ = int(n);
    return true;
}

bool TfsXMLReader::skipPast(char wanted) {
    while (fillBlock()) {
        const char* from = block_ + blockPos_;
        const auto* at = static_cast<const char*>(std::memchr(from, wanted, size_t(blockEnd_ - blockPos_)));
        // The wanted byte is consumed too: with "ab<c" buffered from 0, taken is 3 and blockPos_
        // stops on 'c'.
        const int taken = at != nullptr ? int(at - from) + 1 : blockEnd_ - blockPos_;
        blockPos_ += taken;
        position_ += taken;
        if (at != nullptr)
            return true;
    }
    return false;
}

TfsXMLReader::Tag TfsXMLReader::readTag(TagText& tag) {
    for (;;) {
        if (!skipPast('<'))
            return Tag::End;
        tag_.clear();
        bool comment = false;
        // The first three bytes one by one: they may open a comment.
        char c = 0;
        while (tag_.size() < 3) {
            if (!readByte(c))
                RaiseException();
            if (c == '>' || c == '<')
                break;
            tag_.append(c);
        }
        if (c == '<')
            RaiseException();
        if (c != '>' && tag_ == "!--") {
            skipComment();
            comment = true;
        }
        // The rest up to '>' in runs of the buffered block; '<' may not
        // stand in a tag.
        while (!comment && c != '>') {
            if (!fillBlock())
                RaiseException();
            const char* from = block_ + blockPos_;
            const char* end = block_ + blockEnd_;
            const char* p = from;
            while (p != end && *p != '>' && *p != '<')
                ++p;
            tag_.append(from, p - from);
            const int taken = int(p - from) + (p != end ? 1 : 0);
            blockPos_ += taken;
            position_ += taken;
            if (p == end)
                continue;
            if (*p == '<')
                RaiseException();
            c = '>';
        }
        if (comment)
            continue;

        // For example, "<a x="1"/>" gives tag_ `a x="1"/`, so the name is "a", the attributes are
        // `x="1"` and empty is set. In "<a/>" the name "a/" is chopped to "a". Only one trailing
        // blank is dropped.
        QByteArrayView text(tag_);
        if (text.endsWith(' '))
            text.chop(1);
        const qsizetype space = text.indexOf(' ');
        QByteArrayView name = space < 0 ? text : text.first(space);
        QByteArrayView attributes = space < 0 ? QByteArrayView() : text.sliced(space + 1);
        tag.empty = false;
        if (name.endsWith('/')) {
            name.chop(1);
            tag.empty = true;
        }
        if (attributes.endsWith('/')) {
            attributes.chop(1);
            tag.empty = true;
        }
        const KnownName& known = nameOf(name);
        tag.name = known.name;
        tag.text = decodeUtf8(attributes);
        // Text that ends in '/', blanks aside, is not writable: written back, that '/' would read
        // as the empty-element mark.
        QStringView end = tag.text;
        while (end.endsWith(u' '))
            end.chop(1);
        // Read text never holds "<" or ">" and always comes back from its bytes.
        tag.writable = known.writable && !end.endsWith(u'/');
        // An empty name, as in "<>" or the "</>" written for an empty root, counts as the end of
        // data.
        if (tag.name.isEmpty())
            return Tag::End;
        return tag.name.startsWith(QLatin1Char('/')) ? Tag::Closing : Tag::Element;
    }
}

// The reference stays good only until the next call: push_back may move names_, and unknown_ is
// overwritten. readTag copies from it at once. Once kNameCacheSize names are kept, each further
// new name is decoded every time it occurs.
const TfsXMLReader::KnownName& TfsXMLReader::nameOf(QByteArrayView bytes) {
    // Documents repeat a few element names many times; sharing one string per
    // name spares an allocation and a check per element.
    for (const KnownName& known : names_) {
        if (QByteArrayView(known.bytes) == bytes)
            return known;
    }
    QString name = decodeUtf8(bytes);
    const bool writable = isXmlName(name);
    if (names_.size() < kNameCacheSize) {
        names_.push_back({bytes.toByteArray(), std::move(name), writable});
        return names_.back();
    }
    unknown_ = {QByteArray(), std::move(name), writable};
    return unknown_;
}

void TfsXMLReader::ReadHeader() {
    TagText tag;
    readTag(tag);
    if (!tag.name.startsWith(QLatin1String("?xml")))
        RaiseException();
}

// A first tag that is no element leaves the item unchanged; tag.writable covers both the name and
// the text.
void TfsXMLReader::ReadRootItem(TfsXMLItem& item) {
    TagText tag;
    if (readTag(tag) != Tag::Element)
        return;
    if (!tag.writable)
        RaiseException();
    item.name_ = tag.name;
    item.text_ = tag.text;
    if (tag.empty)
        return;
    std::vector<TfsXMLItem*> open{&item};
    while (!open.empty()) {
        // At end of data readTag returns End on every call, so the open elements are popped one by
        // one and the loop ends.
        const Tag kind = readTag(tag);
        TfsXMLItem* parent = open.back();
        if (kind == Tag::End) {
            // The data ended (or an empty tag stood here): the element is complete.
            open.pop_back();
        } else if (kind == Tag::Closing) {
            // The name without its '/' must match the innermost open element, ignoring case.
            if (QStringView(tag.name).sliced(1).compare(parent->Name(), Qt::CaseInsensitive) != 0)
                RaiseException();
            open.pop_back();
        } else {
            if (!tag.writable)
                RaiseException();
            TfsXMLItem* child = parent->Add();
            child->name_ = tag.name;
            child->text_ = tag.text;
            if (!tag.empty)
                open.push_back(child);
        }
    }
}

} // namespace mb
