#pragma once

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
// start backwards). A replacement asks about each match (equal texts are
// skipped unasked), goes on after the inserted text, lets the scope's end
// follow the length changes, and is one undo step. When nothing is found the
// information beep sounds and the selection collapses (backwards to its
// start, forwards to its end).
//
// page is the window whose client area the confirmation stays beside.
// Returns whether an occurrence was found.
bool runTextSearch(QsciScintilla& editor, QWidget& page, const SearchState& state, bool replace,
                   bool backwards, bool fromCaret);

} // namespace mb
