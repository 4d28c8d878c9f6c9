#include "IDE/editor/Lexers.h"

#include "IDE/editor/BasicScriptLexer.h"

#include <QFontDatabase>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>

#include <initializer_list>

namespace mb {

namespace {

const QColor kComment(0, 128, 0);
const QColor kKeyword(0, 0, 128);
const QColor kNumber(255, 0, 255);
const QColor kString(0, 0, 255);
const QColor kPaper(250, 250, 250);

void paint(QsciLexer* lexer, std::initializer_list<int> styles, const QColor& colour) {
    for (int style : styles)
        lexer->setColor(colour, style);
}

} // namespace

QFont editorFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

QsciLexer* createLexer(HighlighterKind kind, QObject* parent) {
    QsciLexer* lexer = nullptr;
    switch (kind) {
    case HighlighterKind::Cpp:
    case HighlighterKind::JavaScript: {
        auto* cpp = kind == HighlighterKind::Cpp ? new QsciLexerCPP(parent) : new QsciLexerJavaScript(parent);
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
        auto* pas = new QsciLexerPascal(parent);
        paint(pas,
              {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine},
              kComment);
        paint(pas, {QsciLexerPascal::Keyword}, kKeyword);
        paint(pas, {QsciLexerPascal::Number, QsciLexerPascal::HexNumber}, kNumber);
        paint(pas, {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::Character}, kString);
        lexer = pas;
        break;
    }
    case HighlighterKind::VBScript: {
        auto* bas = new BasicScriptLexer(parent);
        paint(bas, {BasicScriptLexer::Comment}, kComment);
        paint(bas, {BasicScriptLexer::Keyword}, kKeyword);
        paint(bas, {BasicScriptLexer::Number, BasicScriptLexer::HexNumber, BasicScriptLexer::BinNumber},
              kNumber);
        paint(bas, {BasicScriptLexer::String, BasicScriptLexer::UnclosedString}, kString);
        lexer = bas;
        break;
    }
    }
    lexer->setDefaultFont(editorFont());
    lexer->setFont(editorFont(), -1);
    lexer->setDefaultPaper(kPaper);
    lexer->setPaper(kPaper, -1);
    return lexer;
}

} // namespace mb
