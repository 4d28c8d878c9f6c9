/*
 * Builds the replacement text for a run of matched ranges in one allocation. It also counts how
 * many ranges, taken from either end, fit within a byte limit.
 */
#include "IDE/core/RangeReplacement.h"

namespace mb {

QByteArray replaceRanges(QByteArrayView text, std::span<const TextRange> ranges, QByteArrayView replacement) {
    if (ranges.empty())
        return {};
    const qsizetype first = ranges.front().start;
    const qsizetype last = ranges.back().end;
    qsizetype replaced = 0;
    for (const TextRange& r : ranges)
        replaced += r.end - r.start;
    QByteArray out;
    // The exact output size. For example, ranges [2,4) and [6,7) with a 3-byte replacement give
    // 7-2-3+2*3 = 8 bytes.
    out.reserve(last - first - replaced + static_cast<qsizetype>(ranges.size()) * replacement.size());
    qsizetype at = first;
    for (const TextRange& r : ranges) {
        // Copying starts at the first range, so the text before it and after the last range is not
        // part of the result.
        out.append(text.sliced(at, r.start - at));
        out.append(replacement);
        at = r.end;
    }
    return out;
}

size_t runFromFront(std::span<const TextRange> ranges, qsizetype maxBytes) {
    if (ranges.empty())
        return 0;
    size_t count = 1;
    // The first range always counts, even when it alone is longer than maxBytes.
    while (count < ranges.size() && ranges[count].end - ranges.front().start <= maxBytes)
        ++count;
    return count;
}

size_t runFromBack(std::span<const TextRange> ranges, qsizetype maxBytes) {
    if (ranges.empty())
        return 0;
    size_t count = 1;
    while (count < ranges.size() && ranges.back().end - ranges[ranges.size() - count - 1].start <= maxBytes)
        ++count;
    return count;
}

} // namespace mb
