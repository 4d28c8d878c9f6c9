#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

namespace mb {

// Set of the 256 byte values that may form identifiers.
using TfsIdentifierCharset = std::array<bool, 256>;

// The tokenizer of the script engine: one source text, a current position in it
// and one reader per kind of token. It decides nothing about the grammar; the
// rule walker calls a reader, looks at what came back (empty means "no such
// token here") and moves back with JumpTo when an alternative fails.
//
// Positions are 1-based indexes of UTF-16 code units. The text carries one
// code-0 character after its end so every reader may look one character past
// the source without a special case.
//
// Readers come in two flavours: the named readers return a QString; the *View
// readers return a view into the loaded text (valid until the next LoadSource)
// and spare the allocation on hot paths.
class TfsParser {
public:
    TfsParser();
    TfsParser(const TfsParser&) = delete;
    TfsParser& operator=(const TfsParser&) = delete;

    // Resets every setting to its default; text, position and line table stay.
    void Clear();
    void LoadSource(const QString& text);
    void JumpTo(int position) {
        position_ = position;
        lastPosition_ = position;
    }
    // block is 1 or 2; text is "opener,closer".
    void AssignCommentBlock(int block, const QString& text);
    // Replaces the identifier set by the low 8 bits of the string's characters.
    void ConstructCharset(const QString& chars);
    // Adds the byte values 128 to 255 to the identifier set.
    void AddExtendedCharset();

    void SkipSpaces();
    bool GetEOL();
    QString ScanIdentifier() { return ScanIdentifierView().toString(); }
    bool IsKeyWord(QStringView word) const;
    // Compares two texts as the grammar's keywords and texts compare.
    static bool sameText(QStringView a, QStringView b, bool caseSensitive);
    QString GetIdent() { return GetIdentView().toString(); }
    QString GetWord() { return ScanIdentifierView().toString(); }
    QString GetChar() { return GetCharView().toString(); }
    QString GetString();
    QString GetNumber();
    QString GetFRString() { return GetFRStringView().toString(); }

    QStringView ScanIdentifierView();
    QStringView GetIdentView();
    QStringView GetCharView();
    QStringView GetFRStringView();

    // "line:col" of the current position, or of any position.
    QString GetXYPosition() const { return positionText(position_); }
    QString positionText(int position) const;
    void appendPositionText(QString& out, int position) const;
    // Writes the position text into out (room for 24 characters); returns its length.
    int formatPosition(char16_t* out, int position) const;
    // The line and column ("line:col" as numbers) of a position.
    void lineColumn(int position, int& line, int& column) const;
    // Position of column X on line Y, or -1 when the line does not exist.
    int GetPlainPosition(QPoint point) const;

    // State.
    int Position() const { return position_; }
    void SetPosition(int position) { position_ = position; }
    int LastPosition() const { return lastPosition_; }
    int Size() const { return size_; }
    // The source text without the appended code-0 character.
    QStringView Text() const { return QStringView(text_).left(size_); }
    // The loaded text itself, which the views of the readers point into.
    const QString& SourceText() const { return text_; }
    // Character at a 1-based position; code 0 at Size() + 1 and beyond.
    QChar charAt(int position) const {
        return position >= 1 && position <= size_ ? data_[position - 1] : QChar(0);
    }

    // Settings.
    void AddKeyword(const QString& word);
    const QStringList& Keywords() const { return keywords_; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on) { caseSensitive_ = on; }
    const QString& CommentLine1() const { return commentLine1_; }
    void SetCommentLine1(const QString& marker) {
        commentLine1_ = marker;
        skipTableValid_ = false;
    }
    const QString& CommentLine2() const { return commentLine2_; }
    void SetCommentLine2(const QString& marker) {
        commentLine2_ = marker;
        skipTableValid_ = false;
    }
    const QString& CommentBlock1() const { return commentBlock1_; }
    const QString& CommentBlock2() const { return commentBlock2_; }
    const QString& StringQuotes() const { return stringQuotes_; }
    void SetStringQuotes(const QString& quotes) { stringQuotes_ = quotes; }
    const QString& HexSequence() const { return hexSequence_; }
    void SetHexSequence(const QString& prefix) { hexSequence_ = prefix; }
    bool SpecStrChar() const { return specStrChar_; }
    void SetSpecStrChar(bool on) { specStrChar_ = on; }
    const QString& SkipChar() const { return skipChar_; }
    void SetSkipChar(const QString& chars) {
        skipChar_ = chars;
        skipTableValid_ = false;
    }
    bool SkipEOL() const { return skipEOL_; }
    void SetSkipEOL(bool on) { skipEOL_ = on; }
    bool SkipSpace() const { return skipSpace_; }
    void SetSkipSpace(bool on) { skipSpace_ = on; }
    bool UseY() const { return useY_; }
    void SetUseY(bool on) { useY_ = on; }
    const TfsIdentifierCharset& IdentifierCharset() const { return identifierCharset_; }
    bool isIdentifierChar(QChar c) const { return c.unicode() >= 127 || identifierCharset_[c.unicode()]; }

private:
    struct CommentBlock {
        QString opener;
        QString closer;
    };

    QChar at(int position) const { return data_[position - 1]; }
    bool startsWithAt(int position, QStringView marker) const;
    bool lineCommentAt(int position, const QString& marker) const;
    void skipLineComment();
    bool skipBlockComment(const CommentBlock& block);
    void skipIfEnabled();
    void buildSkipTable();
    bool mayStartSkip(char16_t u) const { return u < 128 ? skipStart_[u] : skipStartBeyondAscii_; }
    void consumeLineEnds();
    bool scanUnsignedInteger();
    bool scanUnsignedReal();
    bool readQuotedPiece(QString& content);
    bool readCodePiece(QString& content);
    int readCode(int from, int to, int base) const;

    QString text_;
    const QChar* data_ = nullptr;
    int size_ = 0;
    int position_ = 1;
    int lastPosition_ = 1;
    std::vector<int> yList_;
    mutable int lastLine_ = 1; // line of the last position formatted
    bool useY_ = true;

    QStringList keywords_; // sorted, case-insensitive order
    // The keywords again, by their first letter in lower case, for look-up.
    std::array<std::vector<QString>, 128> keywordsByFirst_;
    bool caseSensitive_ = false;
    TfsIdentifierCharset identifierCharset_{};
    QString commentLine1_;
    QString commentLine2_;
    QString commentBlock1_;
    QString commentBlock2_;
    CommentBlock block1_;
    CommentBlock block2_;
    QString stringQuotes_;
    QString hexSequence_;
    bool specStrChar_ = false;
    QString skipChar_;
    bool skipEOL_ = true;
    bool skipSpace_ = true;
    // Characters that may begin something SkipSpaces skips; any other
    // character ends the skipping at once.
    std::array<bool, 128> skipStart_{};
    bool skipStartBeyondAscii_ = false;
    bool skipTableValid_ = false;
};

} // namespace mb
