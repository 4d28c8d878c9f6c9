#include "IDE/editor/PageStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace mb {

namespace {

// Below this the desktop's fixed-pitch font is too small to read code in.
constexpr qreal kMinPointSize = 10.0;
constexpr int kLineNumberMargin = 0;

} // namespace

const PageColours& pageColours() {
    static const PageColours colours{
        {QColor(0, 0, 0), QColor(250, 250, 250)}, // plain
        QColor(0, 128, 0),                        // comment
        QColor(0, 0, 128),                        // keyword
        QColor(255, 0, 255),                      // number
        QColor(0, 0, 255),                        // string
        {QColor(192, 192, 192), QColor(26, 94, 57)},
        {QColor(0, 0, 0), QColor(173, 214, 255)},
        QColor(0, 0, 0),
    };
    return colours;
}

QFont editorFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Some desktop settings name a proportional family as the fixed one; code
    // needs its columns, so the generic monospace family stands in then.
    if (!QFontInfo(font).fixedPitch())
        font.setFamilies({QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // A font given in pixels reaches the control with a point size of -1.
    font.setPointSizeF(std::max(font.pointSizeF(), kMinPointSize));
    return font;
}

void applyPageStyle(QsciScintilla& editor) {
    const PageColours& c = pageColours();
    const QFont font = editorFont();
    // A lexer carries the styles' fonts and colours itself (createLexer).
    if (!editor.lexer()) {
        editor.setFont(font);
        editor.setColor(c.plain.text);
        editor.setPaper(c.plain.paper);
    }
    editor.setMarginType(kLineNumberMargin, QsciScintilla::NumberMargin);
    editor.setMarginLineNumbers(kLineNumberMargin, true);
    editor.setMarginsFont(font);
    editor.setMarginsForegroundColor(c.gutter.text);
    editor.setMarginsBackgroundColor(c.gutter.paper);
    editor.setSelectionForegroundColor(c.selection.text);
    editor.setSelectionBackgroundColor(c.selection.paper);
    editor.setCaretForegroundColor(c.caret);
    sizeGutter(editor);
}

void sizeGutter(QsciScintilla& editor) {
    // One digit to spare, so the gutter does not jump at every tenfold.
    const QString digits(QString::number(editor.lines()).size() + 1, QLatin1Char('9'));
    editor.setMarginWidth(kLineNumberMargin, digits);
}

} // namespace mb
