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
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int c = compareText(lines_[static_cast<std::size_t>(mid)].text, s);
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

// A line as the sort of ASCII lines sees it: its first 16 characters folded
// (capitals lower-cased) and packed a byte each, 8 to a word with the first
// in the highest byte, so that comparing the words compares the characters;
// a shorter line is padded with zeros. Lines whose heads are equal are
// compared on from the 17th character, then by length and last by where
// they were, which makes the order that of a stable sort.
struct SortKey {
    std::uint64_t head[2];
    const char16_t* text;
    std::uint32_t size;
    std::uint32_t index;
};

char16_t foldedUnit(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// False when the line has a character that is not ASCII.
bool makeKey(const QString& line, std::uint32_t index, SortKey& key) {
    const char16_t* p = reinterpret_cast<const char16_t*>(line.constData());
    const qsizetype n = line.size();
    key.head[0] = key.head[1] = 0;
    char16_t any = 0;
    for (qsizetype i = 0; i < n && i < 16; ++i) {
        const char16_t c = p[i];
        any |= c;
        key.head[i / 8] |= std::uint64_t(foldedUnit(c) & 0xFF) << (56 - 8 * (i % 8));
    }
    for (qsizetype i = 16; i < n; ++i)
        any |= p[i];
    key.text = p;
    key.size = static_cast<std::uint32_t>(n);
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
    std::vector<SortKey> keys(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (!makeKey(lines_[i].text, static_cast<std::uint32_t>(i), keys[i]))
            return false;
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return keyLess(a, b); });
    std::vector<Line> sorted;
    sorted.reserve(lines_.size());
    for (const SortKey& k : keys)
        sorted.push_back(std::move(lines_[k.index]));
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
