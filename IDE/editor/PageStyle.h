#pragma once

#include <QColor>
#include <QFont>

class QsciScintilla;

namespace mb {

// One foreground and background for a kind of text on the page.
struct ColourPair {
    QColor text;
    QColor paper;
};

// The page's colours. Every style of every language, the default one
// included, takes both its colours from this table, so the page reads the
// same whatever the desktop's palette: the page is always light.
struct PageColours {
    ColourPair plain;   // identifiers, operators and everything without a role
    QColor comment;     // green
    QColor keyword;     // navy
    QColor number;      // fuchsia
    QColor string;      // blue
    ColourPair gutter;  // line numbers: silver on dark green
    ColourPair selection;
    QColor caret;
};

const PageColours& pageColours();

// The page's text font: the desktop's fixed-pitch font at a readable size,
// given in points, which is the unit the text control sizes its styles in.
QFont editorFont();

// Gives the page its whole look: the font and colours of a page without
// lexer (a lexer brings its own, see createLexer), the gutter with its line
// numbers, selection and caret. Setting a lexer resets the gutter's style, so
// this follows every change of lexer.
void applyPageStyle(QsciScintilla& editor);

// Makes the line-number gutter wide enough for the line count's digits.
void sizeGutter(QsciScintilla& editor);

} // namespace mb
