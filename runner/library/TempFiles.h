#pragma once

#include <QString>

#include <functional>

// Temporary folders and files, named after the current date-time: the 16
// upper-case hexadecimal digits of the date-time value's 64-bit pattern.
namespace mb::library {

// The temporary name for a date-time value.
QString TempName(double dateTime);

// Where the names come from: the current date-time (NowDateTime) unless a
// caller supplies its own readings.
using TempClock = std::function<double()>;

// tempDir + "/" + the name of now, created with mode 0700 (its parents as
// needed; an existing folder of this user is used as it is). Empty on
// failure, also when the name is a link or another user's folder.
QString CreateTempDir(const TempClock& clock = {});

// A new file of aSize bytes in tempDir + "/Quillborough" (a folder of mode
// 0700, refused when it is a link or another user's). Never opens an existing
// name: on a clash it takes the name of the next clock reading. Empty on any
// failure, a negative size included.
QString CreateTempFile(qint64 aSize, const TempClock& clock = {});

} // namespace mb::library
