/*
 * Fills the buffer from the kernel's getrandom call, looping because one call may return fewer
 * bytes than asked. A count of 0 returns an empty array without calling it.
 */
#include "shared/crypto/RandomBytes.h"

#include "shared/crypto/EDECException.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace mb {

QByteArray randomBytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    int filled = 0;
    while (filled < count) {
        const ssize_t got = ::getrandom(out.data() + filled, static_cast<size_t>(count - filled), 0);
        if (got < 0) {
            // A signal interrupting the call is retried; any other error raises with the system's
            // text.
            if (errno == EINTR)
                continue;
            throw EDECException(
                QStringLiteral("Random source failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        filled += static_cast<int>(got);
    }
    return out;
}

} // namespace mb
