#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

namespace mb {

// Case and comparison of texts by the rules of the system locale (as the
// process started with; plain Unicode rules in the C locale). CompareText,
// string lists and the case functions use these.

// Negative, 0 or positive. Texts that differ only in case are equal; others
// are ordered by the locale's collation without regard to case, and texts
// that the collation finds equal by their case-folded code units, so that
// equality and order always agree.
inline int compareText(QStringView a, QStringView b);
QString upperText(const QString& text);
QString lowerText(const QString& text);

namespace localetext {

// The case-folded comparison from position i on, one unit at a time; the
// units before i are equal once folded.
int foldedCompareFrom(QStringView a, QStringView b, qsizetype i);
// Whether the locale orders texts by a collation (not in the C locale).
bool decideCollates();
// The collation's order of two texts whose folded order is `folded` (not 0).
int collatedCompare(QStringView a, QStringView b, int folded);

// -1 until decided, then 0 or 1.
inline std::atomic<int> gCollates{-1};

inline bool localeCollates() {
    const int c = gCollates.load(std::memory_order_relaxed);
    return c < 0 ? decideCollates() : c != 0;
}

constexpr std::uint64_t kLanes = 0x0001000100010001ULL;

// Four UTF-16 code units read as one word (in memory order).
Q_ALWAYS_INLINE std::uint64_t fourUnits(const char16_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Four ASCII code units with the capitals lower-cased, all at once: a lane
// from 'A' to 'Z' gets the 0x20 bit. Only for words in which every lane is
// below 0x80, so that no sum carries out of its lane.
Q_ALWAYS_INLINE std::uint64_t foldAscii(std::uint64_t w) {
    const std::uint64_t capitals = (w + 0x3F * kLanes) & ~(w + 0x25 * kLanes) & (0x80 * kLanes);
    return w | (capitals >> 2);
}

// The case-folded comparison of two texts, -1, 0 or 1, as QStringView's
// case-insensitive compare gives it. Four code units are compared at a time
// while both texts are ASCII there (capitals lower-cased, which is what
// folding does to them), then the ASCII units that are left one at a time;
// the first unit that is not ASCII hands the rest to foldedCompareFrom.
Q_ALWAYS_INLINE int foldedCompare(QStringView a, QStringView b) {
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype n = a.size() < b.size() ? a.size() : b.size();
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= n; i += 4) {
            const std::uint64_t wx = fourUnits(x + i);
            const std::uint64_t wy = fourUnits(y + i);
            if (wx == wy)
                continue;
            if ((wx | wy) & (0xFF80 * kLanes))
                return foldedCompareFrom(a, b, i);
            const std::uint64_t fx = foldAscii(wx);
            const std::uint64_t fy = foldAscii(wy);
            if (fx == fy)
                continue;
            // The first lane in memory that differs is the lowest one.
            const int shift = std::countr_zero(fx ^ fy) & ~15;
            return ((fx >> shift) & 0xFFFF) < ((fy >> shift) & 0xFFFF) ? -1 : 1;
        }
    }
    for (; i < n; ++i) {
        const char16_t c = x[i];
        const char16_t d = y[i];
        if (c == d)
            continue;
        if ((c | d) >= 0x80)
            return foldedCompareFrom(a, b, i);
        const char16_t lc = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        const char16_t ld = d >= u'A' && d <= u'Z' ? char16_t(d + 32) : d;
        if (lc != ld)
            return lc < ld ? -1 : 1;
    }
    return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

} // namespace localetext

Q_ALWAYS_INLINE int compareText(QStringView a, QStringView b) {
    const int folded = localetext::foldedCompare(a, b);
    if (folded == 0 || !localetext::localeCollates())
        return folded;
    return localetext::collatedCompare(a, b, folded);
}

} // namespace mb
