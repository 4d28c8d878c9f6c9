#pragma once

#include <QString>

namespace mb {

// The search options and texts shared by all pages, kept from one search to
// the next until the program ends. Empty and false at start.
struct SearchState {
    bool backwards = false;
    bool caseSensitive = false;
    bool fromCaret = false;
    bool selectionOnly = false;
    bool wholeWords = false;
    QString searchText;
    QString searchHistory;
    QString replaceText;
    QString replaceHistory;
};

SearchState& searchState();

} // namespace mb
