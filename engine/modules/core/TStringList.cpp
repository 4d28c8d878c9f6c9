#include "engine/modules/core/TStringList.h"

#include "engine/builtins/LocaleText.h"
#include "engine/values/ScriptError.h"

#include <algorithm>

namespace mb {

namespace {

[[noreturn]] void sortedListError() {
    throw ScriptError(QStringLiteral("EStringListError"),
                      QStringLiteral("Operation not allowed on sorted list"));
}

} // namespace

void TStringList::SetSorted(bool sorted) {
    if (sorted && !sorted_)
        Sort();
    sorted_ = sorted;
}

bool TStringList::Find(const QString& s, int& index) const {
    int low = 0, high = Count();
    bool found = false;
    const Line* lines = lines_.data();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // Whichever half is next, the text of its middle line is on its way
        // meanwhile, and so are the lines in the middle of its halves.
        const int below = low + (mid - low) / 2;
        const int above = mid + 1 + (high - mid - 1) / 2;
        if (below < mid) {
            __builtin_prefetch(lines[below].text.constData());
            __builtin_prefetch(lines + (low + (below - low) / 2));
            __builtin_prefetch(lines + (below + 1 + (mid - below - 1) / 2));
        }
        if (above < high) {
            __builtin_prefetch(lines[above].text.constData());
            __builtin_prefetch(lines + (mid + 1 + (above - mid - 1) / 2));
            __builtin_prefetch(lines + (above + 1 + (high - above - 1) / 2));
        }
        const int c = compareText(lines[mid].text, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid;
            found = found || c == 0;
        }
    }
    index = low;
    return found;
}

namespace {

// A line as the sort of ASCII lines sees it, past the head that all the
// lines share (folded): its next 16 characters folded (capitals lower-cased)
// and packed a byte each, 8 to a word with the first in the highest byte, so
// that comparing the words compares the characters; a shorter line is padded
// with zeros. Lines whose keys are equal are compared on from the character
// after those 16, then by length and last by where they were, which makes the
// order that of a stable sort. `text` and `size` leave out the shared head.
struct SortKey {
    std::uint64_t head[2];
    const char16_t* text;
    std::uint32_t size;
    std::uint32_t index;
};

char16_t foldedUnit(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// The number of leading characters that all the lines have in common once
// folded. Keys start after them: a list of lines that begin alike would
// otherwise spend the first word of every key on what decides nothing.
template <class Lines> qsizetype sharedHead(const Lines& lines) {
    const QString& first = lines.front().text;
    const char16_t* f = reinterpret_cast<const char16_t*>(first.constData());
    qsizetype shared = first.size();
    for (std::size_t k = 1; k < lines.size() && shared > 0; ++k) {
        const QString& line = lines[k].text;
        const char16_t* p = reinterpret_cast<const char16_t*>(line.constData());
        const qsizetype n = std::min(shared, line.size());
        qsizetype i = 0;
        while (i < n && foldedUnit(p[i]) == foldedUnit(f[i]))
            ++i;
        shared = i;
    }
    return shared;
}

// False when the line has a character that is not ASCII. The first `skip`
// characters are left out of the key.
bool makeKey(const QString& line, qsizetype skip, std::uint32_t index, SortKey& key) {
    const char16_t* p = reinterpret_cast<const char16_t*>(line.constData());
    const qsizetype n = line.size();
    key.head[0] = key.head[1] = 0;
    char16_t any = 0;
    for (qsizetype i = 0; i < skip; ++i)
        any |= p[i];
    for (qsizetype i = 0; i < n - skip && i < 16; ++i) {
        const char16_t c = p[skip + i];
        any |= c;
        key.head[i / 8] |= std::uint64_t(foldedUnit(c) & 0xFF) << (56 - 8 * (i % 8));
    }
    for (qsizetype i = skip + 16; i < n; ++i)
        any |= p[i];
    key.text = p + skip;
    key.size = static_cast<std::uint32_t>(n - skip);
    key.index = index;
    return any < 0x80 && n <= 0xFFFFFFFF;
}

Q_ALWAYS_INLINE bool keyLess(const SortKey& a, const SortKey& b) {
    if (a.head[0] != b.head[0])
        return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1])
        return a.head[1] < b.head[1];
    const std::uint32_t n = std::min(a.size, b.size);
    for (std::uint32_t i = 16; i < n; ++i) {
        const char16_t c = foldedUnit(a.text[i]);
        const char16_t d = foldedUnit(b.text[i]);
        if (c != d)
            return c < d;
    }
    if (a.size != b.size)
        return a.size < b.size;
    return a.index < b.index;
}

} // namespace

bool TStringList::sortAsciiLines() {
    // Where the locale collates, the order is not that of the characters.
    if (localetext::localeCollates())
        return false;
    const qsizetype skip = sharedHead(lines_);
    std::vector<SortKey> keys(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (!makeKey(lines_[i].text, skip, static_cast<std::uint32_t>(i), keys[i]))
            return false;
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return keyLess(a, b); });
    std::vector<Line> sorted;
    sorted.reserve(lines_.size());
    // The lines are taken in the keys' order, which jumps about the list:
    // asking for those a few keys ahead keeps the waits for memory apart.
    constexpr std::size_t kAhead = 8;
    for (std::size_t j = 0; j < keys.size(); ++j) {
        if (j + kAhead < keys.size())
            __builtin_prefetch(&lines_[keys[j + kAhead].index]);
        sorted.push_back(std::move(lines_[keys[j].index]));
    }
    lines_.swap(sorted);
    return true;
}

void TStringList::Sort() {
    if (lines_.size() > 1 && !sortAsciiLines())
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const Line& a, const Line& b) { return compareText(a.text, b.text) < 0; });
    changed(LineChange::Reset, -1);
}

int TStringList::IndexOf(const QString& s) const {
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

void TStringList::SetStrings(int index, const QString& s) {
    if (sorted_)
        sortedListError();
    TStrings::SetStrings(index, s);
}

int TStringList::addLine(const QString& s, std::uint32_t object) {
    if (!sorted_)
        return TStrings::addLine(s, object);
    int index = 0;
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            raiseError(ErrorKind::Duplicates);
        // An accepted duplicate goes after the equal lines, in the order added.
        while (index < Count() && compareText(lines_[static_cast<std::size_t>(index)].text, s) == 0)
            ++index;
    }
    lines_.insert(lines_.begin() + index, Line{s, object});
    changed(LineChange::Inserted, index);
    return index;
}

void TStringList::insertLine(int index, const QString& s, std::uint32_t object) {
    if (sorted_)
        sortedListError();
    TStrings::insertLine(index, s, object);
}

} // namespace mb
