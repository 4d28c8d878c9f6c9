/*
 * Reads the local side of an upload: paths are checked and encoded, folders are listed with each
 * entry classified by stat, and files are read by LocalReader. Names are kept as raw bytes beside
 * a decoded form, and utf8Length decides which bytes are valid UTF-8 for both validUtf8 and
 * escapedLocalName. LocalReader records size and mtime at the open and stops reading at that size;
 * checkUnchanged compares them again once the file has been sent.
 */
#include "runner/clients/LocalSource.h"

#include "runner/clients/TransferError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

namespace {

QString reason(const QString& path) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there.
int utf8Length(const QByteArray& s, qsizetype i) {
    // Bytes past the end read as 0, which is no continuation byte, so a sequence cut off by the
    // end of s gives 0.
    const auto at = [&](qsizetype k) { return k < s.size() ? uchar(s[k]) : 0; };
    const auto cont = [&](qsizetype k) { return (at(k) & 0xC0) == 0x80; };
    const uchar c = at(i);
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const uchar c1 = at(i + 1);
        // No overlong forms, no surrogates.
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))
            return 0;
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const uchar c1 = at(i + 1);
        // 0xF0 needs a second byte of at least 0x90 to avoid overlong forms, and 0xF4 needs at
        // most 0x8F to stay at or below U+10FFFF.
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
            return 0;
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

bool validUtf8(const QByteArray& s) {
    for (qsizetype i = 0; i < s.size();) {
        const int n = utf8Length(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

qint64 mtimeNs(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

struct DirClose {
    void operator()(DIR* d) const { ::closedir(d); }
};

} // namespace

QByteArray localPathBytes(const QString& path) {
    if (path.contains(QChar(0)) || !path.isValidUtf16())
        throw TransferError(teBadPath,
                            path + QStringLiteral(": a local path holds NUL or a broken character"));
    return QFile::encodeName(path);
}

QString escapedLocalName(const QByteArray& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        const int n = utf8Length(raw, i);
        if (n == 0) {
            // Each bad byte is escaped alone and the scan resumes at the next byte: bytes 61 FF 62
            // give a\xffb, in lowercase hex.
            out += QStringLiteral("\\x%1").arg(uchar(raw[i]), 2, 16, QLatin1Char('0'));
            ++i;
        } else {
            out += QString::fromUtf8(raw.constData() + i, n);
            i += n;
        }
    }
    return out;
}

std::vector<LocalEntry> listLocalFolder(const QString& folder) {
    const QByteArray path = localPathBytes(folder.isEmpty() ? QStringLiteral(".") : folder);
    std::unique_ptr<DIR, DirClose> dir(::opendir(path.constData()));
    if (!dir)
        throw TransferError(errno == ENOENT || errno == ENOTDIR ? teLocalNotFound : teLocalRead,
                            reason(folder));
    const int fd = ::dirfd(dir.get());
    std::vector<LocalEntry> entries;
    // errno is reset before each readdir, because readdir returns null both at the end and on
    // error, and only a changed errno tells them apart.
    errno = 0;
    while (const dirent* d = ::readdir(dir.get())) {
        const QByteArray raw(d->d_name);
        if (raw == "." || raw == "..")
            continue;
        LocalEntry e;
        e.raw = raw;
        e.validName = validUtf8(raw);
        e.name = QString::fromUtf8(raw);
        struct stat st {};
        // Flags 0 follow a link, so a linked file counts as File. When the stat fails, as for a
        // dangling link, the kind stays Other.
        if (::fstatat(fd, d->d_name, &st, 0) == 0) {
            if (S_ISREG(st.st_mode)) {
                e.kind = LocalEntry::Kind::File;
            } else if (S_ISDIR(st.st_mode)) {
                struct stat own {};
                const bool link =
                    ::fstatat(fd, d->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
                e.kind = link ? LocalEntry::Kind::LinkedFolder : LocalEntry::Kind::Folder;
            }
        }
        entries.push_back(std::move(e));
        errno = 0;
    }
    if (errno != 0)
        throw TransferError(teLocalRead, reason(folder));
    std::sort(entries.begin(), entries.end(), [](const LocalEntry& a, const LocalEntry& b) {
        // Ties on the decoded name are broken by the raw bytes, since different invalid names can
        // decode to the same U+FFFD text.
        return a.name == b.name ? a.raw < b.raw : a.name < b.name;
    });
    return entries;
}

LocalReader::LocalReader(const QString& path, qint64 offset) : position_(offset), path_(path) {
    // Not blocking: a pipe put in the file's place must not hold the run (the
    // flag changes nothing for a regular file).
    fd_ = ::open(localPathBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw TransferError(errno == ENOENT ? teLocalNotFound : teLocalRead, reason(path));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw TransferError(teLocalRead, path + QStringLiteral(": not a regular file"));
    }
    size_ = st.st_size;
    mtimeNs_ = mtimeNs(st);
    permissions_ = st.st_mode & 0777;
    if (offset > 0 && ::lseek(fd_, offset, SEEK_SET) < 0) {
        ::close(fd_);
        fd_ = -1;
        throw TransferError(teLocalRead, reason(path));
    }
}

LocalReader::~LocalReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 LocalReader::read(char* buf, qint64 max) {
    // Reads never go past the size seen at the open, so bytes appended meanwhile are not sent. At
    // that size, read returns 0 without a system call.
    const qint64 want = std::min(max, size_ - position_);
    if (want <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buf, size_t(want));
        if (n > 0) {
            position_ += n;
            return n;
        }
        // Reaching the end of the file before size_ means the file got shorter.
        if (n == 0)
            throw TransferError(teLocalRead, path_ + QStringLiteral(": the file shrank while it was sent"));
        if (errno != EINTR)
            throw TransferError(teLocalRead, reason(path_));
    }
}

void LocalReader::checkUnchanged() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw TransferError(teLocalRead, reason(path_));
    // Both size and nanosecond mtime must match; an edit that keeps the length shows only through
    // the modification time.
    if (st.st_size != size_ || mtimeNs(st) != mtimeNs_)
        throw TransferError(teLocalRead, path_ + QStringLiteral(": the file changed while it was sent"));
}

} // namespace mb
