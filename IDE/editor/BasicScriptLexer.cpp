/*
 * Gives the editor component a case-insensitive BasicScript language that reuses its built-in
 * vbscript lexer for styling. It names each of that lexer's style numbers and supplies the only
 * keyword list.
 */
#include "IDE/editor/BasicScriptLexer.h"

namespace mb {

BasicScriptLexer::BasicScriptLexer(QObject* parent) : QsciLexer(parent) {}

const char* BasicScriptLexer::language() const {
    return "BasicScript";
}

const char* BasicScriptLexer::lexer() const {
    // The editor component picks its built-in lexer by this name; language() is only the name
    // shown for it.
    return "vbscript";
}

// Names each style number for the editor's style settings; numbers outside the enum get an empty
// string.
QString BasicScriptLexer::description(int style) const {
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case Number:
        return QStringLiteral("Number");
    case Keyword:
        return QStringLiteral("Keyword");
    case String:
        return QStringLiteral("String");
    case Preprocessor:
        return QStringLiteral("Preprocessor");
    case Operator:
        return QStringLiteral("Operator");
    case Identifier:
        return QStringLiteral("Identifier");
    case Date:
        return QStringLiteral("Date");
    case UnclosedString:
        return QStringLiteral("Unclosed string");
    case Keyword2:
        return QStringLiteral("Keyword set 2");
    case Keyword3:
        return QStringLiteral("Keyword set 3");
    case Keyword4:
        return QStringLiteral("Keyword set 4");
    case Constant:
        return QStringLiteral("Constant");
    case Asm:
        return QStringLiteral("Inline assembler");
    case Label:
        return QStringLiteral("Label");
    case Error:
        return QStringLiteral("Error");
    case HexNumber:
        return QStringLiteral("Hexadecimal number");
    case BinNumber:
        return QStringLiteral("Binary number");
    default:
        return {};
    }
}

// Only set 1 has words; every other set, including those behind Keyword2 to Keyword4, returns
// nullptr.
const char* BasicScriptLexer::keywords(int set) const {
    // The lexer looks words up in lower case.
    if (set == 1)
        return "addressof and as byref byval case catch delete dim do else elseif end endif exit finally for "
               "function if imports is loop mod new next not or rem return select set step sub then to try "
               "wend while with xor true false nothing null empty";
    return nullptr;
}

} // namespace mb
