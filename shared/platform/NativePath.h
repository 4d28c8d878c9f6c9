#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A path as the system's calls take it: its bytes as the file system holds
// them. A path is UTF-8, and a character that stands for a byte that is not
// UTF-8 (a name read from a Latin-1 file or written in a script saved as
// Latin-1, shared/text/LosslessUtf8.h) is that byte again, so such a name
// reaches the file it came from and never the one whose name holds U+FFFD
// or "?" in its place.
namespace mb {

// The path's bytes. The system reads a path only up to a NUL, so a path that
// holds one would name another file (its first part); and a lone surrogate
// that stands for no byte has no bytes at all. Such a path gives the empty
// path, which every call refuses.
QByteArray nativePath(QStringView path);
// Whether the path is plain text that Qt's file classes write as nativePath
// does (no NUL, no lone surrogate). Code that hands a path to them asks this
// first.
bool pathIsPlainUtf8(QStringView path);
// The text of a name the file system gave, losslessly.
QString pathFromNative(QByteArrayView bytes);

} // namespace mb
