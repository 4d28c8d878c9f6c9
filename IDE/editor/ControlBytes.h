#pragma once

#include <QByteArray>

class QsciScintillaBase;

namespace mb {

// The control's bytes from start up to end (clamped to the text): two plain
// copies around the control's gap, which stays where it is, so that reading
// costs no more than the copy.
QByteArray controlBytes(QsciScintillaBase& editor, long start, long end);

} // namespace mb
