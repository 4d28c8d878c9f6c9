#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace mb {

// The local side that an upload reads. Links are followed here: a linked file
// is read as the file it points to (the user's own choice of what to send).
// Failures throw TransferError (teLocalRead, teLocalNotFound, teBadPath).

// The bytes of a local path for the system's file calls. A path holding NUL,
// or half of a UTF-16 surrogate pair, would name another file there and is
// refused (teBadPath).
QByteArray localPathBytes(const QString& path);

// One entry of a local folder.
struct LocalEntry {
    enum class Kind { File, Folder, LinkedFolder, Other };
    QByteArray raw;         // the name as the file system holds it
    QString name;           // decoded; U+FFFD for bytes that are not UTF-8
    bool validName = false; // raw is valid UTF-8, so name names the entry
    Kind kind = Kind::Other;
};

// The entries of folder ("." and ".." left out), sorted by name; a linked
// file counts as a file, a linked folder as LinkedFolder.
std::vector<LocalEntry> listLocalFolder(const QString& folder);

// A name with every byte that is not part of valid UTF-8 written as \xhh.
QString escapedLocalName(const QByteArray& raw);

// A local source file read from a position on. It sends exactly the size it
// had when it was opened: a read that ends early, and a file whose size or
// modification time differs once it has been sent, fail with teLocalRead.
class LocalReader {
public:
    LocalReader(const QString& path, qint64 offset);
    ~LocalReader();
    LocalReader(const LocalReader&) = delete;
    LocalReader& operator=(const LocalReader&) = delete;

    // Size when opened.
    qint64 size() const { return size_; }
    // Where the next read starts.
    qint64 position() const { return position_; }
    // Permission bits when opened (the nine rwx bits).
    unsigned permissions() const { return permissions_; }
    // Up to max bytes into buf; 0 once the size seen at the open is reached.
    qint64 read(char* buf, qint64 max);
    // Throws teLocalRead when the file changed since it was opened.
    void checkUnchanged() const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
    qint64 position_ = 0;
    qint64 mtimeNs_ = 0;
    unsigned permissions_ = 0;
    QString path_;
};

} // namespace mb
