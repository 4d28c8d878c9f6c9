#include "runner/library/TempFiles.h"

#include "runner/common/DateTime.h"
#include "runner/common/SleepMs.h"
#include "runner/platform/FileHandle.h"
#include "runner/platform/FileSystem.h"

#include <bit>
#include <cerrno>
#include <cstdint>

namespace mb::library {

namespace {
constexpr int kMaxClashes = 1000;

double reading(const TempClock& clock) {
    return clock ? clock() : NowDateTime();
}
} // namespace

QString TempName(double dateTime) {
    return QStringLiteral("%1")
        .arg(std::bit_cast<std::uint64_t>(dateTime), 16, 16, QLatin1Char('0'))
        .toUpper();
}

QString CreateTempDir(const TempClock& clock) {
    // The name is predictable in a shared folder: only a private folder of
    // our own will do, never one that someone else put there first.
    const QString path = platform::tempDir() + u'/' + TempName(reading(clock));
    if (!platform::ensureOwnedPrivateDir(path))
        return {};
    return path;
}

QString CreateTempFile(qint64 aSize, const TempClock& clock) {
    const QString folder = platform::tempDir() + QStringLiteral("/Quillborough");
    if (aSize < 0 || !platform::ensureOwnedPrivateDir(folder))
        return {};
    double last = 0;
    for (int attempt = 0; attempt < kMaxClashes; ++attempt) {
        double now = reading(clock);
        while (now == last) {
            SleepMs(1);
            now = reading(clock);
        }
        last = now;
        const QString path = folder + u'/' + TempName(now) + QStringLiteral(".temp");
        platform::FileHandle f;
        if (!f.open(path, platform::FileHandle::Access::CreateNew)) {
            if (f.error() == EEXIST)
                continue;
            return {};
        }
        if (f.truncate(aSize) && f.close())
            return path;
        platform::removeFile(path);
        return {};
    }
    return {};
}

} // namespace mb::library
