/*
 * Carries out the tokenizer's scan. next() moves pos_ through text_ one construct at a time and
 * returns at each identifier, and the skip helpers move pos_ past comments, strings, numbers and
 * directives by the current language's rules. pos_ is the only state that changes, so each call
 * resumes where the last one stopped.
 */
#include "IDE/core/IdentifierTokenizer.h"

namespace mb {

namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

bool equalsIgnoringCase(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Steps back over blanks and tabs only; reaching a line break or the start of the text counts as
// line start, so in "  #x" the "#" at index 2 qualifies.
bool IdentifierTokenizer::atLineStart(qsizetype i) const {
    while (i > 0) {
        const QChar c = text_[i - 1];
        if (isLineBreak(c))
            return true;
        if (c != u' ' && c != u'\t')
            return false;
        --i;
    }
    return true;
}

void IdentifierTokenizer::skipToLineEnd() {
    while (pos_ < text_.size() && !isLineBreak(text_[pos_]))
        ++pos_;
}

// An unterminated comment swallows the rest of the text.
void IdentifierTokenizer::skipPast(QStringView terminator) {
    const qsizetype end = text_.indexOf(terminator, pos_);
    pos_ = end < 0 ? text_.size() : end + terminator.size();
}

// pos_ stands on the opening quote. A doubled quote inside stays in the text
// (Pascal, BasicScript); a string that cannot span lines ends at the line end.
void IdentifierTokenizer::skipQuoted(QChar quote, bool backslashEscapes, bool multiLine) {
    // Passes the opening quote.
    ++pos_;
    while (pos_ < text_.size()) {
        const QChar c = text_[pos_];
        if (backslashEscapes && c == u'\\') {
            // Skips the backslash together with the character it escapes, so \" does not end the
            // string; this may step past the end, which the line after the loop corrects.
            pos_ += 2;
            continue;
        }
        if (c == quote) {
            ++pos_;
            // In 'it''s' the doubled quote is passed over and the scan goes on to the real closing
            // quote.
            if (!backslashEscapes && at(pos_) == quote) {
                ++pos_;
                continue;
            }
            return;
        }
        if (!multiLine && isLineBreak(c))
            return;
        ++pos_;
    }
    pos_ = text_.size();
}

// Digits with letters (hex digits, exponents, suffixes) and a decimal point
// followed by a digit; "1..10" keeps its range dots.
void IdentifierTokenizer::skipNumber() {
    // "1.5e3" and "0xFF" are passed over whole; in "1..10" the scan stops at the first dot because
    // a second dot follows it.
    while (pos_ < text_.size()) {
        const QChar c = text_[pos_];
        if (isIdentifierChar(c))
            ++pos_;
        else if (c == u'.' && at(pos_ + 1).isDigit())
            ++pos_;
        else
            break;
    }
}

bool IdentifierTokenizer::next(QStringView& identifier) {
    const bool pascal = language_ == ScanLanguage::Pascal;
    const bool basic = language_ == ScanLanguage::VBScript;
    const bool cLike = language_ == ScanLanguage::Cpp || language_ == ScanLanguage::JavaScript;
    while (pos_ < text_.size()) {
        const QChar c = text_[pos_];
        const QChar n = at(pos_ + 1);
        // Digits are not identifier starts, so numbers reach the test below instead of being
        // returned.
        if (isIdentifierStart(c)) {
            const qsizetype start = pos_;
            while (pos_ < text_.size() && isIdentifierChar(text_[pos_]))
                ++pos_;
            identifier = text_.mid(start, pos_ - start);
            // A BasicScript "REM" starts a comment that runs to the end of the line; "Remark" is a
            // different identifier and is returned as usual.
            if (basic && equalsIgnoringCase(identifier, u"REM") &&
                (pos_ == text_.size() || !isIdentifierChar(text_[pos_]))) {
                skipToLineEnd();
                continue;
            }
            return true;
        }
        if (c.isDigit()) {
            skipNumber();
        } else if (c == u'#' && isIdentifierStart(n) && atLineStart(pos_)) {
            skipToLineEnd(); // a directive
        } else if ((pascal || cLike) && c == u'/' && n == u'/') {
            skipToLineEnd();
        } else if (pascal && c == u'{') {
            skipPast(u"}");
        } else if (pascal && c == u'(' && n == u'*') {
            pos_ += 2;
            skipPast(u"*)");
        } else if (pascal && c == u'\'') {
            skipQuoted(c, false, false);
        } else if (pascal && (c == u'#' || c == u'$')) {
            ++pos_;
            skipNumber();
        } else if (cLike && c == u'/' && n == u'*') {
            pos_ += 2;
            skipPast(u"*/");
        } else if (cLike && (c == u'"' || c == u'\'')) {
            skipQuoted(c, true, false);
        } else if (language_ == ScanLanguage::JavaScript && c == u'`') {
            skipQuoted(c, true, true);
        } else if (cLike && c == u'#' && atLineStart(pos_)) {
            skipToLineEnd();
        } else if (basic && c == u'\'') {
            skipToLineEnd();
        } else if (basic && c == u'"') {
            skipQuoted(c, false, false);
        } else if (basic && c == u'&' && (n == u'H' || n == u'h' || n == u'O' || n == u'o')) {
            // The "&" is passed here, and skipNumber takes "HFF" as identifier characters.
            ++pos_;
            skipNumber();
        } else if (basic && c == u'#') {
            // A date literal ends at the next "#" on its line.
            const qsizetype end = text_.indexOf(u'#', pos_ + 1);
            qsizetype lineEnd = pos_ + 1;
            while (lineEnd < text_.size() && !isLineBreak(text_[lineEnd]))
                ++lineEnd;
            // Without a second "#" before the line ends, only this "#" is passed.
            pos_ = end >= 0 && end < lineEnd ? end + 1 : pos_ + 1;
        } else {
            ++pos_;
        }
    }
    return false;
}

} // namespace mb
