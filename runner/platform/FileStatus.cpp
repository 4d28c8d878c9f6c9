/*
 * Asks the kernel about a path with statx, requesting the birth time too, and turns the answer
 * into a FileStatus; it also turns an error number into its system text. A path that is empty or
 * cannot be examined gives a status whose exists is false.
 */
#include "runner/platform/FileStatus.h"

#include "shared/platform/NativePath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace mb::platform {

namespace {
FileTime fromStatx(const struct statx_timestamp& t) {
    return {t.tv_sec, static_cast<std::int32_t>(t.tv_nsec)};
}
} // namespace

FileStatus fileStatus(const QString& path, bool followLinks) {
    FileStatus st;
    if (path.isEmpty())
        return st;
    struct statx sx {};
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, nativePath(path).constData(), flags, mask, &sx) != 0)
        return st;
    st.exists = true;
    st.isDir = S_ISDIR(sx.stx_mode);
    st.isFile = S_ISREG(sx.stx_mode);
    st.isLink = S_ISLNK(sx.stx_mode);
    st.size = static_cast<std::int64_t>(sx.stx_size);
    st.owner = sx.stx_uid;
    st.mode = sx.stx_mode & 07777;
    // Major number in the upper 32 bits, minor in the lower: device 8:1 becomes
    // 0x0000000800000001.
    st.device = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    st.inode = sx.stx_ino;
    st.accessed = fromStatx(sx.stx_atime);
    st.modified = fromStatx(sx.stx_mtime);
    st.changed = fromStatx(sx.stx_ctime);
    // The kernel may leave the birth time out even when asked; stx_mask tells whether it was
    // filled.
    st.hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    if (st.hasBirthTime)
        st.born = fromStatx(sx.stx_btime);
    return st;
}

QString systemErrorText(int error) {
    char buf[256];
    // The GNU variant returns the text, which may or may not live in buf.
    const char* text = ::strerror_r(error, buf, sizeof buf);
    return QString::fromLocal8Bit(text);
}

} // namespace mb::platform
