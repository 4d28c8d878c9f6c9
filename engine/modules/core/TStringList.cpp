#include "engine/modules/core/TStringList.h"

#include "engine/builtins/LocaleText.h"
#include "engine/values/ScriptError.h"

#include <algorithm>
#include <array>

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

namespace {

char16_t foldedUnit(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// The number of leading characters that all the lines have in common once
// folded. Keys start after them: a list of lines that begin alike would
// otherwise spend its keys on what decides nothing.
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

constexpr int kKeyUnits = 8;

// The number of leading units of a and b that are ASCII and equal once
// folded.
qsizetype sharedAsciiHead(const QString& a, const QString& b) {
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && (x[i] | y[i]) < 0x80 && foldedUnit(x[i]) == foldedUnit(y[i]))
        ++i;
    return i;
}

// The search key of a line: the kKeyUnits units after `head`, folded and
// packed as the sort packs them (zeros past the end of the line); false
// when a unit up to the last of those is not ASCII.
bool searchKey(const QString& line, qsizetype head, std::uint64_t& key) {
    const char16_t* p = reinterpret_cast<const char16_t*>(line.constData());
    const qsizetype end = std::min(line.size(), head + kKeyUnits);
    char16_t any = 0;
    for (qsizetype i = 0; i < end; ++i)
        any |= p[i];
    if (any >= 0x80)
        return false;
    std::uint64_t k = 0;
    for (qsizetype i = head; i < end; ++i)
        k |= std::uint64_t(foldedUnit(p[i])) << (56 - 8 * (i - head));
    key = k;
    return true;
}

// A line as the sort of ASCII lines sees it, past the head that all the
// lines share: its next 8 characters folded (capitals lower-cased) and packed
// a byte each, the first in the highest byte, so that comparing keys compares
// the characters; a shorter line is padded with zeros. Lines of equal keys
// are compared on from the character after those 8, then by length and last
// by where they were, which makes the order that of a stable sort.
struct SortKey {
    std::uint64_t key;
    std::uint32_t index;
};

// The key of a line; false when the line has a character that is not ASCII.
// The first `skip` characters are left out of the key.
bool makeKey(const QString& line, qsizetype skip, std::uint64_t& key) {
    const char16_t* p = reinterpret_cast<const char16_t*>(line.constData());
    const qsizetype n = line.size();
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= p[i];
    std::uint64_t k = 0;
    for (qsizetype i = 0; i < n - skip && i < kKeyUnits; ++i)
        k |= std::uint64_t(foldedUnit(p[skip + i]) & 0xFF) << (56 - 8 * i);
    key = k;
    return any < 0x80 && n <= 0xFFFFFFFF;
}

} // namespace

bool TStringList::sortAsciiLines() {
    // Where the locale collates, the order is not that of the characters.
    if (localetext::localeCollates())
        return false;
    const std::size_t n = lines_.size();
    if (n > 0xFFFFFFFFu)
        return false;
    const qsizetype skip = sharedHead(lines_);
    // The keys in the lines' order, with how many keys have each value of
    // each byte: the radix sort below counts nothing more.
    std::vector<SortKey> keys(n);
    std::vector<std::array<std::uint32_t, 256>> counts(8);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t key = 0;
        if (!makeKey(lines_[i].text, skip, key))
            return false;
        keys[i] = SortKey{key, static_cast<std::uint32_t>(i)};
        for (int b = 0; b < 8; ++b)
            ++counts[static_cast<std::size_t>(b)][(key >> (8 * b)) & 0xFF];
    }
    // A stable sort of the keys a byte at a time, the lowest first, leaving
    // out the bytes that all keys share: no key is compared with another, so
    // the order of the lines makes no branch go astray.
    std::vector<SortKey> spare(n);
    for (int b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& count = counts[static_cast<std::size_t>(b)];
        const int shift = 8 * b;
        if (count[(keys[0].key >> shift) & 0xFF] == n)
            continue;
        std::uint32_t at = 0;
        for (std::uint32_t& c : count) {
            const std::uint32_t here = c;
            c = at;
            at += here;
        }
        for (const SortKey& k : keys)
            spare[count[(k.key >> shift) & 0xFF]++] = k;
        keys.swap(spare);
    }
    // Lines of equal keys, still in the order they came in, are ordered by
    // the rest of their characters and then their length.
    const auto restLess = [&](const SortKey& a, const SortKey& b) {
        const QString& x = lines_[a.index].text;
        const QString& y = lines_[b.index].text;
        const char16_t* p = reinterpret_cast<const char16_t*>(x.constData());
        const char16_t* q = reinterpret_cast<const char16_t*>(y.constData());
        const qsizetype m = std::min(x.size(), y.size());
        for (qsizetype i = skip + kKeyUnits; i < m; ++i) {
            const char16_t c = foldedUnit(p[i]);
            const char16_t d = foldedUnit(q[i]);
            if (c != d)
                return c < d;
        }
        if (x.size() != y.size())
            return x.size() < y.size();
        return a.index < b.index;
    };
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && keys[j].key == keys[i].key)
            ++j;
        if (j - i > 1)
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i),
                      keys.begin() + static_cast<std::ptrdiff_t>(j), restLess);
        i = j;
    }
    std::vector<Line> sorted;
    sorted.reserve(n);
    // The lines are taken in the keys' order, which jumps about the list:
    // asking for those a few keys ahead keeps the waits for memory apart.
    constexpr std::size_t kAhead = 8;
    for (std::size_t j = 0; j < n; ++j) {
        if (j + kAhead < n)
            __builtin_prefetch(&lines_[keys[j + kAhead].index]);
        sorted.push_back(std::move(lines_[keys[j].index]));
    }
    lines_.swap(sorted);
    index_.keys.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        index_.keys[j] = keys[j].key;
    index_.head = skip;
    index_.usable = true;
    return true;
}

void TStringList::buildSearchIndex() const {
    index_.changes = changes_;
    index_.usable = false;
    if (localetext::localeCollates())
        return;
    // The lines of a sorted list all begin as the first and the last do.
    const std::size_t n = lines_.size();
    const qsizetype head = sharedAsciiHead(lines_.front().text, lines_.back().text);
    index_.keys.resize(n);
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(lines_[i + kAhead].text.constData());
        if (!searchKey(lines_[i].text, head, index_.keys[i])) {
            index_.keys.clear();
            return;
        }
    }
    index_.head = head;
    index_.usable = true;
}

int TStringList::findIndexed(const QString& s, int& index) const {
    const qsizetype head = index_.head;
    std::uint64_t key = 0;
    if (s.size() < head || sharedAsciiHead(lines_.front().text, s) < head || !searchKey(s, head, key))
        return -1;
    // The lines before those of s's key are below s, those after above it.
    const std::uint64_t* keys = index_.keys.data();
    const std::size_t n = index_.keys.size();
    std::size_t low = static_cast<std::size_t>(std::lower_bound(keys, keys + n, key) - keys);
    // Most keys are a single line's.
    std::size_t end = low;
    if (end < n && keys[end] == key)
        end = end + 1 < n && keys[end + 1] == key
                  ? static_cast<std::size_t>(std::upper_bound(keys + low, keys + n, key) - keys)
                  : end + 1;
    // A line of s's key whose units all lie in the key, as many as s's, is s.
    if (end - low == 1 && s.size() <= head + kKeyUnits && lines_[low].text.size() == s.size()) {
        index = static_cast<int>(low);
        return 1;
    }
    std::size_t high = end;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (compareText(lines_[mid].text, s) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = static_cast<int>(low);
    return low < end && compareText(lines_[low].text, s) == 0 ? 1 : 0;
}

void TStringList::Sort() {
    const bool keyed = lines_.size() > 1 && sortAsciiLines();
    if (!keyed && lines_.size() > 1)
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const Line& a, const Line& b) { return compareText(a.text, b.text) < 0; });
    // The sort's keys are the index of the lines as they are now, unless
    // the lines changed again on their way out.
    const std::uint64_t sortedAt = changes_ + 1;
    changed(LineChange::Reset, -1);
    if (keyed && changes_ == sortedAt)
        index_.changes = changes_;
}

bool TStringList::Find(const QString& s, int& index) const {
    if (sorted_ && lines_.size() > 1) {
        if (index_.changes != changes_) {
            // The searches since the last change are counted: once they
            // would have paid for making the index, it is made.
            if (index_.searchedAt != changes_) {
                index_.searchedAt = changes_;
                index_.searches = 0;
            }
            if (++index_.searches >= 8 + lines_.size() / 64)
                buildSearchIndex();
        }
        if (index_.changes == changes_ && index_.usable) {
            const int found = findIndexed(s, index);
            if (found >= 0)
                return found != 0;
        }
    }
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

int TStringList::addLine(QString s, std::uint32_t object) {
    if (!sorted_)
        return TStrings::addLine(std::move(s), object);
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
    lines_.insert(lines_.begin() + index, Line{std::move(s), object});
    changed(LineChange::Inserted, index);
    return index;
}

void TStringList::insertLine(int index, const QString& s, std::uint32_t object) {
    if (sorted_)
        sortedListError();
    TStrings::insertLine(index, s, object);
}

} // namespace mb
