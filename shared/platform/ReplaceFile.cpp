#include "shared/platform/ReplaceFile.h"

#include "shared/platform/NativePath.h"

#include <QSaveFile>

namespace mb {

bool replaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The file classes write a name as UTF-8: a byte that is not UTF-8 would
    // name another file.
    if (!pathIsPlainUtf8(path))
        return fail(QStringLiteral("The file name holds a byte that is not UTF-8."));
    // Unbuffered, so that a short write shows here: a failed flush inside
    // commit() would not stop the rename of a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            file.commit();
            return fail(reason);
        }
        done += n;
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace mb
