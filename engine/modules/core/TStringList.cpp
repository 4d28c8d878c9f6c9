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

void TStringList::Sort() {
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
