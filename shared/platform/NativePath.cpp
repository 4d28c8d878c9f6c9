/*
 * Converts paths to file-system bytes and back through the lossless UTF-8 helpers.
 */
#include "shared/platform/NativePath.h"

#include "shared/text/LosslessUtf8.h"

namespace mb {

QByteArray nativePath(QStringView path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        // A lone surrogate passes only when unitByte gives it a byte (a value of zero or more).
        if (path[i] == QChar(0) || (isLoneSurrogate(path, i) && unitByte(path, i) < 0))
            return {};
    }
    return encodeUtf8(path);
}

bool pathIsPlainUtf8(QStringView path) {
    return path.isValidUtf16() && !path.contains(QChar(0));
}

QString pathFromNative(QByteArrayView bytes) {
    return decodeUtf8(bytes);
}

} // namespace mb
