#pragma once

#include "IDE/core/TextMatcher.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace mb {

// The stretch of text from the first range's start to the last one's end,
// with every range in it replaced: one pass, one new block of bytes. The
// ranges are ascending, do not overlap and lie within the text.
QByteArray replaceRanges(QByteArrayView text, std::span<const TextRange> ranges, QByteArrayView replacement);

// How many of the ranges (ascending), taken from the front or from the back,
// make a run whose stretch of text is at most maxBytes long: at least one,
// none only when there are none.
size_t runFromFront(std::span<const TextRange> ranges, qsizetype maxBytes);
size_t runFromBack(std::span<const TextRange> ranges, qsizetype maxBytes);

} // namespace mb
