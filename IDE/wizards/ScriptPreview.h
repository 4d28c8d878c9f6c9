#pragma once

#include "IDE/core/Highlighters.h"

class QsciScintilla;
class QString;
class QWidget;

namespace mb {

// The wizards' preview: a read-only text control in the page's look, without
// caret and selection, highlighting its language.
QsciScintilla* createScriptPreview(QWidget* parent);
void setPreviewLanguage(QsciScintilla& preview, HighlighterKind kind);
void showPreviewText(QsciScintilla& preview, const QString& text);

} // namespace mb
