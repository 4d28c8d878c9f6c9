#pragma once

#include <QtGlobal>

class QWidget;
class QsciScintilla;

namespace mb {

struct SearchState;

// One search or replace pass over a page's text with the shared options.
// Positions are the control's own (byte) positions throughout.
//
// The scope is the selection (selected text only, with a selection), else
// the text from the caret (fromCaret; past the selection, so that a repeat
// does not find the selected match again) or the whole text, walked forwards
// or backwards. A search selects the first match, the caret at its end (at its
// start backwards). When nothing is found the information beep sounds and the
// selection collapses (backwards to its start, forwards to its end).
//
// A replacement finds every match of the scope in one walk over the text as
// it was when the pass began, and asks about each in turn (equal texts are
// skipped unasked). "Yes to all" replaces the rest in one go: the new text of
// a stretch of up to stretchBytes is built at once and put in as one change
// of the control, however many matches it holds. Each change costs the
// control time that grows with its place in the text (its accessibility
// notice counts the characters before it), so a change per match would cost
// the square of the text. Between stretches, work that has taken long shows
// its progress and can be cancelled, which keeps what was replaced so far.
// The whole pass is one undo step; the caret ends after the last replacement
// (before it, backwards).
//
// page is the window whose client area the confirmation stays beside.
// Returns whether an occurrence was found.
inline constexpr qsizetype kReplaceStretchBytes = qsizetype(16) << 20;

bool runTextSearch(QsciScintilla& editor, QWidget& page, const SearchState& state, bool replace,
                   bool backwards, bool fromCaret, qsizetype stretchBytes = kReplaceStretchBytes);

} // namespace mb
