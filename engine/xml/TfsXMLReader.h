#pragma once

#include <QByteArray>
#include <QString>

#include <QIODevice>
#include <utility>
#include <vector>

namespace mb {

class TfsXMLItem;

// Byte-level reader of the XML subset. Reads the stream through a block
// buffer; on destruction the stream is left just behind the last byte consumed.
// Names and attribute text are lossless UTF-8; an element whose name or
// attribute text a document cannot hold (XmlText.h) is a format error, so
// that what is read is always written back as it was.
class TfsXMLReader {
public:
    explicit TfsXMLReader(QIODevice& stream);
    ~TfsXMLReader();
    TfsXMLReader(const TfsXMLReader&) = delete;
    TfsXMLReader& operator=(const TfsXMLReader&) = delete;

    // Reads the first tag; raises unless its name begins with "?xml".
    void ReadHeader();
    // Reads one element with all its children into the item.
    void ReadRootItem(TfsXMLItem& item);
    [[noreturn]] void RaiseException();

    qint64 Position() const { return position_; }
    qint64 Size() const { return size_; }

private:
    static constexpr int kBlockSize = 4096;
    enum class Tag { End, Element, Closing };
    struct TagText {
        QString name;
        QString text;
        bool empty = false;
        bool writable = false; // the name and text can be written as they are
    };
    struct KnownName {
        QByteArray bytes;
        QString name;
        bool writable;
    };

    bool readByte(char& c);
    // Refills the block when it is used up; false at the end of the data.
    bool fillBlock();
    // Consumes the data up to and with the next such byte; false when the
    // data ends first.
    bool skipPast(char wanted);
    Tag readTag(TagText& tag);
    void skipComment();
    const KnownName& nameOf(QByteArrayView bytes);

    QIODevice& stream_;
    qint64 start_ = 0;
    qint64 position_ = 0; // bytes consumed so far
    qint64 size_ = 0;
    char block_[kBlockSize];
    int blockPos_ = 0;
    int blockEnd_ = 0;
    QByteArray tag_;
    static constexpr size_t kNameCacheSize = 64;
    std::vector<KnownName> names_;
    KnownName unknown_; // the last name that found no room among the known
};

} // namespace mb
