/*
 * Makes and feeds the read-only script preview shown by the wizards. createScriptPreview builds it
 * once, setPreviewLanguage swaps its lexer, and showPreviewText loads a text. After a lexer swap
 * the page look and the hidden caret are applied again.
 */
#include "IDE/wizards/ScriptPreview.h"

#include "IDE/editor/Lexers.h"
#include "IDE/editor/PageStyle.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

namespace mb {

namespace {

void hideCaretAndSelection(QsciScintilla& preview) {
    preview.SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE, QsciScintillaBase::CARETSTYLE_INVISIBLE);
    preview.SendScintilla(QsciScintillaBase::SCI_SETCARETLINEVISIBLE, 0L);
}

} // namespace

QsciScintilla* createScriptPreview(QWidget* parent) {
    auto* preview = new QsciScintilla(parent);
    preview->setObjectName(QStringLiteral("PEdit"));
    preview->setUtf8(true);
    preview->setReadOnly(true);
    // With no focus, keys never reach the control.
    preview->setFocusPolicy(Qt::NoFocus);
    applyPageStyle(*preview);
    hideCaretAndSelection(*preview);
    // What a drag or a key would select is let go at once.
    QObject::connect(preview, &QsciScintilla::selectionChanged, preview, [preview] {
        if (preview->hasSelectedText())
            preview->selectAll(false);
    });
    return preview;
}

void setPreviewLanguage(QsciScintilla& preview, HighlighterKind kind) {
    QsciLexer* old = preview.lexer();
    preview.setLexer(createLexer(kind, &preview));
    // The old lexer is deleted only after the new one is installed, so the control never points at
    // a freed one.
    delete old;
    applyPageStyle(preview);
    hideCaretAndSelection(preview);
}

void showPreviewText(QsciScintilla& preview, const QString& text) {
    preview.setText(text);
    // Moved back to the start, so each new text is shown from its first line.
    preview.setCursorPosition(0, 0);
    sizeGutter(preview);
}

} // namespace mb
