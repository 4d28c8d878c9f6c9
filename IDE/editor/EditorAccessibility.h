#pragma once

namespace mb {

// The text control's own accessible interface turns the caret's byte position
// into a character offset, counted from the start of the text, on every caret
// move: deep in a large script that is milliseconds per keystroke. While no
// assistive technology listens, text controls get a plain accessible widget
// instead; when one starts listening, those are dropped, and the control's own
// text interface is made on the next query (and the other way round).
// Installed once, before the first text control asks for its interface;
// later calls do nothing.
void installEditorAccessibility();

} // namespace mb
