#pragma once

#include <QString>

namespace mb {

// Whether a file name matches a transfer mask: "*" any run of characters,
// "?" one character; an empty mask and "*.*" match every name. Letters are
// compared without regard to case unless caseSensitive.
bool matchesFileMask(const QString& name, const QString& mask, bool caseSensitive);
// Whether a mask names one file: it is not empty and holds neither "*" nor "?".
bool namesOneFile(const QString& mask);

} // namespace mb
