#pragma once

#include "IDE/core/Highlighters.h"

class QObject;
class QsciLexer;

namespace mb {

// A new lexer for the highlighter in the page's colours (comments green,
// keywords navy, numbers fuchsia, strings blue, the rest plain) and font;
// owned by parent.
QsciLexer* createLexer(HighlighterKind kind, QObject* parent);

} // namespace mb
