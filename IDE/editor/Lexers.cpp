/*
 * Builds the syntax lexer for a highlighter kind and recolours it from the page's table. plain
 * first puts every style into the page's font and plain text and paper, and then paint gives each
 * role's styles their text colour. The order matters: calling plain afterwards would wipe the role
 * colours again, because a style of -1 reaches every style of the lexer.
 */
#include "IDE/editor/Lexers.h"

#include "IDE/editor/BasicScriptLexer.h"
#include "IDE/editor/PageStyle.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>

#include <initializer_list>

namespace mb {

namespace {

// Changes only the text colour; each style keeps the plain paper that plain set.
void paint(QsciLexer* lexer, std::initializer_list<int> styles, const QColor& colour) {
    for (int style : styles)
        lexer->setColor(colour, style);
}

// Every style of the lexer in the page's plain pair and font, before the
// roles take their colours: the lexer's own defaults follow the desktop palette.
template <class Lexer>
Lexer* plain(Lexer* lexer) {
    const PageColours& colours = pageColours();
    const QFont font = editorFont();
    lexer->setDefaultFont(font);
    lexer->setDefaultColor(colours.plain.text);
    lexer->setDefaultPaper(colours.plain.paper);
    lexer->setFont(font, -1);
    lexer->setColor(colours.plain.text, -1);
    lexer->setPaper(colours.plain.paper, -1);
    return lexer;
}

} // namespace

// A kind outside the switch leaves lexer null, and null is returned.
QsciLexer* createLexer(HighlighterKind kind, QObject* parent) {
    const PageColours& colours = pageColours();
    // The references point into the static table, so they stay valid for the whole run.
    const QColor& kComment = colours.comment;
    const QColor& kKeyword = colours.keyword;
    const QColor& kNumber = colours.number;
    const QColor& kString = colours.string;
    QsciLexer* lexer = nullptr;
    switch (kind) {
    case HighlighterKind::Cpp:
    case HighlighterKind::JavaScript: {
        // The conditional's type is QsciLexerCPP*, and QsciLexerJavaScript uses the C++ style
        // numbers, so one set of paint calls serves both languages.
        auto* cpp = plain(kind == HighlighterKind::Cpp ? new QsciLexerCPP(parent) : new QsciLexerJavaScript(parent));
        paint(cpp,
              {QsciLexerCPP::Comment, QsciLexerCPP::CommentLine, QsciLexerCPP::CommentDoc,
               QsciLexerCPP::CommentLineDoc},
              kComment);
        paint(cpp, {QsciLexerCPP::Keyword}, kKeyword);
        paint(cpp, {QsciLexerCPP::Number}, kNumber);
        paint(cpp,
              {QsciLexerCPP::DoubleQuotedString, QsciLexerCPP::SingleQuotedString, QsciLexerCPP::RawString},
              kString);
        lexer = cpp;
        break;
    }
    case HighlighterKind::Pascal: {
        auto* pas = plain(new QsciLexerPascal(parent));
        paint(pas,
              {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine},
              kComment);
        paint(pas, {QsciLexerPascal::Keyword}, kKeyword);
        // Hex literals are coloured like decimal numbers.
        paint(pas, {QsciLexerPascal::Number, QsciLexerPascal::HexNumber}, kNumber);
        // A quoted character is coloured as a string.
        paint(pas, {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::Character}, kString);
        lexer = pas;
        break;
    }
    case HighlighterKind::VBScript: {
        auto* bas = plain(new BasicScriptLexer(parent));
        paint(bas, {BasicScriptLexer::Comment}, kComment);
        paint(bas, {BasicScriptLexer::Keyword}, kKeyword);
        // Hex and binary literals are coloured as numbers, and an unclosed string is coloured like
        // a closed one.
        paint(bas, {BasicScriptLexer::Number, BasicScriptLexer::HexNumber, BasicScriptLexer::BinNumber},
              kNumber);
        paint(bas, {BasicScriptLexer::String, BasicScriptLexer::UnclosedString}, kString);
        lexer = bas;
        break;
    }
    }
    return lexer;
}

} // namespace mb
