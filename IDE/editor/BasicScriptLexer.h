/*
 * Declares the BasicScript lexer, whose enum copies the VBScript lexer's style numbers one for one
 * so that description can name each of them.
 */
#pragma once

#include <Qsci/qscilexer.h>

namespace mb {

// Highlighting for BasicScript through the editor component's VBScript lexer.
class BasicScriptLexer final : public QsciLexer {
    Q_OBJECT
public:
    // The VBScript lexer's style numbers.
    enum {
        Default = 0,
        Comment = 1,
        Number = 2,
        Keyword = 3,
        String = 4,
        Preprocessor = 5,
        Operator = 6,
        Identifier = 7,
        Date = 8,
        UnclosedString = 9,
        Keyword2 = 10,
        Keyword3 = 11,
        Keyword4 = 12,
        Constant = 13,
        Asm = 14,
        Label = 15,
        Error = 16,
        HexNumber = 17,
        BinNumber = 18,
    };

    explicit BasicScriptLexer(QObject* parent = nullptr);

    const char* language() const override;
    const char* lexer() const override;
    QString description(int style) const override;
    const char* keywords(int set) const override;
    // Reported false, so keywords match whatever their case, which is why set 1 lists them in
    // lower case.
    bool caseSensitive() const override { return false; }
};

} // namespace mb
