#pragma once

#include "shared/platform/StopFlag.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace mb {

// The new content of a file that a script names, written into a temporary
// file beside it and put in its place only when it is whole, so that a write
// that fails or is aborted half-way (a full disk, Ctrl+C in a long copy)
// leaves the file as it was and nothing partial behind.
//
// A symbolic link at the name is followed: the file it points to gets the new
// content and the link stays. The file keeps its permission bits (a new one
// gets 0666 less the umask), its owner and group, and its hard links: when the
// renamed copy could not keep them (another owner, more than one link, a
// folder that takes no new file but lets the file be written), the whole new
// content, once complete, is copied over the file in place instead.
class ReplacementFile {
public:
    ReplacementFile() = default;
    // Not committed: the temporary file goes, the file stays as it was.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Prepares the replacement of the file at path. False with error() when
    // the name is a folder, a pipe or a device, its folder is missing, or no
    // temporary file can be made.
    bool open(const QString& path);
    // Where the new content goes.
    int fd() const { return fd_; }
    // The file being replaced, when there is one (to refuse a copy onto itself).
    bool targetExists() const { return targetExists_; }
    dev_t targetDevice() const { return targetDevice_; }
    ino_t targetInode() const { return targetInode_; }

    // Writes the bytes at the current position; false once stop is set.
    bool writeAll(const char* data, qint64 size, StopFlag stop = nullptr);
    bool writeAll(const QByteArray& bytes, StopFlag stop = nullptr) {
        return writeAll(bytes.constData(), bytes.size(), stop);
    }
    // The new content takes the file's place. False with error() when it
    // cannot: the file then stays as it was.
    bool commit();

    // errno values, and kNotARegularFile for a pipe, a device or a socket.
    static constexpr int kNotARegularFile = -1;
    int error() const { return error_; }
    QString errorText() const;

private:
    bool fail(int error);
    bool stageInTemporaryFolder();
    bool copyOverInPlace();
    void discard();

    int folderFd_ = -1;
    QByteArray name_;      // the file's name in its folder (links followed)
    QByteArray temporary_; // the temporary file: a name in the folder, or a path when staged elsewhere
    bool stagedElsewhere_ = false;
    int fd_ = -1;
    bool targetExists_ = false;
    bool inPlace_ = false;
    mode_t targetMode_ = 0;
    uid_t targetOwner_ = 0;
    gid_t targetGroup_ = 0;
    dev_t targetDevice_ = 0;
    ino_t targetInode_ = 0;
    int error_ = 0;
};

// The name of the file that path reaches when it is written: a symbolic link
// at its end (or a chain of them) is followed, so that what is written there
// lands where the link points. path itself when no link is there; empty with
// errno set on an error or a loop.
QByteArray followFinalLinks(const QByteArray& path);

// Creates a new temporary file beside `name` in the folder: "." name "."
// random ".part" (fallbackStem in place of a name longer than 200 bytes, so
// that the temporary name fits where the name does), exclusively and never
// through a link, with mode (less the umask). The descriptor, or -1 with errno
// set; `created` names the file.
int createTemporaryBeside(int folderFd, const QByteArray& name, const QByteArray& fallbackStem, mode_t mode,
                          QByteArray& created);

// The bytes as the file's whole new content (ReplacementFile); false with the
// reason on failure, the file then being as it was.
bool replaceFileContent(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace mb
