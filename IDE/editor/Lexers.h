#pragma once

#include "IDE/core/Highlighters.h"

#include <QFont>

class QObject;
class QsciLexer;

namespace mb {

// The editor's text font: fixed pitch, 12 pixels high.
QFont editorFont();

// A new lexer for the highlighter, in the editor's colours (comments green,
// keywords navy, numbers fuchsia, strings blue) and font; owned by parent.
QsciLexer* createLexer(HighlighterKind kind, QObject* parent);

} // namespace mb
