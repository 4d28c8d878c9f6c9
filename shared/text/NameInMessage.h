#pragma once

#include <QString>

namespace mb {

// A name (a path, a mask, an address) as an error or log line shows it:
// whole when it could name anything at all, else its start and how long it
// was. No path of the system is longer than kLongestShownName, so the cut
// hides nothing that could be found; it keeps a text passed by mistake as a
// name (arguments swapped, say) from filling the log and the memory.
inline constexpr qsizetype kLongestShownName = 4096;

QString nameInMessage(const QString& name);

} // namespace mb
