#pragma once

#include <QByteArray>
#include <QString>

namespace mb {

// Whether c is a control character that a terminal or a line-based reader
// acts on: C0 except TAB, DEL, and C1; or a format character that can make a
// line show as something else: U+2028, U+2029, U+202A-U+202E, U+2066-U+2069.
bool isEscapedControl(char16_t c);

// The text with every such control character written out visibly, so that
// text from outside (names and messages a server sends) cannot end a line
// early or steer a terminal: CR and LF as \r and \n, other C0 characters and
// DEL as \xhh, the others as \uhhhh (lower-case hex). A byte that was not
// UTF-8 when it was read (shared/text/LosslessUtf8.h) shows as \xhh too, and
// any other surrogate that is not half of a pair as \uhhhh, so the output is
// always valid UTF-8. Everything else, the backslash included, stays as it is.
QString escapeControls(const QString& text);

// A name the system gave as bytes, for a log line: its valid UTF-8 as text,
// every byte outside valid UTF-8 as \xhh (lower-case hex).
QString escapeNameBytes(const QByteArray& bytes);

} // namespace mb
