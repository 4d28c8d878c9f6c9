#pragma once

#include <QString>

namespace mb {

// Whether c is a control character that a terminal or a line-based reader
// acts on: C0 except TAB, DEL, and C1.
bool isEscapedControl(char16_t c);

// The text with every such control character written out visibly, so that
// text from outside (names and messages a server sends) cannot end a line
// early or steer a terminal: CR and LF as \r and \n, other C0 characters and
// DEL as \xhh, C1 characters as \uhhhh (lower-case hex). Everything else,
// the backslash included, stays as it is.
QString escapeControls(const QString& text);

} // namespace mb
