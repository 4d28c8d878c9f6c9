#include "shared/platform/CopyData.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace mb {

namespace {
// Per call of the kernel's copy: large, so that big files take few calls, and
// small enough that a stop is seen soon on slow media too.
constexpr size_t kKernelChunk = size_t(16) << 20;
constexpr size_t kBufferSize = size_t(1) << 20;

qint64 cancelled() {
    errno = ECANCELED;
    return -1;
}
} // namespace

qint64 copyFileData(int from, int to, StopFlag stop) {
    qint64 total = 0;
    for (;;) {
        if (stopRequested(stop))
            return cancelled();
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kKernelChunk, 0);
        if (n > 0) {
            total += n;
            continue;
        }
        if (n == 0)
            return total;
        if (errno == EINTR)
            continue;
        // Not between these two files: through a buffer.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM ||
            errno == EBADF)
            break;
        return -1;
    }
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        if (stopRequested(stop))
            return cancelled();
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return total;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return -1;
            done += w;
        }
        total += n;
    }
}

} // namespace mb
