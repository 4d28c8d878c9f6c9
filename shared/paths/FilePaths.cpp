#include "shared/paths/FilePaths.h"

namespace mb {

namespace {

constexpr QChar kSeparator = u'/';

// Index of the last "/" or -1.
qsizetype lastSeparator(const QString& s) {
    return s.lastIndexOf(kSeparator);
}

// Index of the extension's dot or -1: the last "." that comes after the last "/".
qsizetype extensionDot(const QString& s) {
    const qsizetype dot = s.lastIndexOf(u'.');
    return dot > lastSeparator(s) ? dot : -1;
}

} // namespace

QString ExtractFilePath(const QString& fileName) {
    return fileName.left(lastSeparator(fileName) + 1);
}

QString ExtractFileName(const QString& fileName) {
    return fileName.mid(lastSeparator(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName) {
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
    const qsizetype dot = extensionDot(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

} // namespace mb
