#pragma once

#include <QStringView>

namespace mb {

// The script languages the keyword scanner reads; None for a page without a
// highlighter.
enum class ScanLanguage { None, Pascal, JavaScript, Cpp, VBScript };

// Walks a script's text and yields its identifiers in order, keywords
// included, while strings, comments, numbers, directives and operators are
// passed over by the rules of the language:
//   Pascal      { }, (* *) and // comments; '...' strings; #13 and $FF numbers
//   C++Script   // and /* */ comments; "..." and '...' with \ escapes; # lines
//   JScript     as C++Script, and `...` texts
//   BasicScript ' and REM comments; "..." strings; &H numbers; #dates#
// A directive line ("#language ...") is passed over in every language.
class IdentifierTokenizer {
public:
    IdentifierTokenizer(QStringView text, ScanLanguage language) : text_(text), language_(language) {}

    // The next identifier; false at the end of the text.
    bool next(QStringView& identifier);

private:
    QChar at(qsizetype i) const { return i < text_.size() ? text_[i] : QChar(); }
    void skipToLineEnd();
    void skipPast(QStringView terminator);
    void skipQuoted(QChar quote, bool backslashEscapes, bool multiLine);
    void skipNumber();
    bool atLineStart(qsizetype i) const;

    QStringView text_;
    ScanLanguage language_;
    qsizetype pos_ = 0;
};

// Identifier characters: letters, digits and "_".
inline bool isIdentifierChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    return c.isLetterOrNumber();
}

inline bool isIdentifierStart(QChar c) {
    return isIdentifierChar(c) && !c.isDigit();
}

} // namespace mb
