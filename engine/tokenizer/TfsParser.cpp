/*
 * Turns script source text into tokens for a front end. Each Get... call first skips spaces, line
 * ends and comments as configured, then reads one identifier, number, string, punctuation
 * character or line end at a 1-based position. When the text there is not of that kind, the call
 * returns an empty result. Token views slice the loaded source, and lastPosition_ marks where the
 * latest token starts. Clear sets Pascal-like defaults that can be changed before scanning, and
 * the line starts recorded at load turn positions into line:column text and back.
 */
#include "engine/tokenizer/TfsParser.h"

#include "engine/values/ScriptError.h"

#include <algorithm>
#include <cstdint>

namespace mb {

namespace {

// Digits are members so identifiers may continue with them; ScanIdentifierView rejects a digit
// only as the first character.
const QString kDefaultCharset =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");

// ASCII only: digits from other scripts do not count here.
bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Expects a character that already passed isHexDigit; any other character yields a meaningless
// value.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u <= '9')
        return u - '0';
    if (u <= 'F')
        return u - 'A' + 10;
    return u - 'a' + 10;
}

// The printable ASCII characters that are neither letters nor digits, the only ones GetCharView
// accepts.
bool isPunctuation(char16_t u) {
    return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') ||
           (u >= '{' && u <= '~');
}

// A control character other than tab ends a string literal unfinished.
bool breaksString(QChar c) {
    return c.unicode() < 32 && c.unicode() != 9;
}

// Orders keywords_ ignoring case so AddKeyword can binary search it.
bool lessInsensitive(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Reports the offending digits and does not return, so readCode never yields an out-of-range code.
[[noreturn]] void raiseNotAnInteger(QStringView text) {
    raiseError(ErrorKind::InvalidInteger, text.toString());
}

} // namespace

// LoadSource runs before Clear so data_ already points at a terminated empty text and yList_ holds
// the first line start before anything scans.
TfsParser::TfsParser() {
    useY_ = true;
    LoadSource(QString());
    Clear();
}

// Restores the defaults: no keywords, case-insensitive matching, // line comments, { } and (* *)
// blocks, ' quotes, $ hex prefix, ASCII identifier characters, no escapes or continuation
// character, and spaces and line ends skipped.
void TfsParser::Clear() {
    keywords_.clear();
    for (auto& bucket : keywordsByFirst_)
        bucket.clear();
    caseSensitive_ = false;
    commentLine1_ = QStringLiteral("//");
    commentLine2_.clear();
    AssignCommentBlock(1, QStringLiteral("{,}"));
    AssignCommentBlock(2, QStringLiteral("(*,*)"));
    stringQuotes_ = QStringLiteral("'");
    hexSequence_ = QStringLiteral("$");
    ConstructCharset(kDefaultCharset);
    specStrChar_ = false;
    skipChar_.clear();
    skipEOL_ = true;
    skipSpace_ = true;
}

void TfsParser::LoadSource(const QString& text) {
    // Shared, not copied: the scanners stop at the 0 that ends a QString's
    // characters (utf16() makes sure there is one).
    text_ = text;
    data_ = reinterpret_cast<const QChar*>(text_.utf16());
    size_ = int(text.size());
    // Positions are 1-based: position 1 is the first character and size_ + 1 is past the end.
    position_ = 1;
    lastPosition_ = 1;
    // yList_ holds the 0-based index of each line start, so "ab\ncd" gives {0, 3}; lineColumn and
    // GetPlainPosition read it.
    if (useY_) {
        yList_.clear();
        yList_.push_back(0);
        for (int i = 0; i < size_; ++i) {
            if (data_[i].unicode() == 10)
                yList_.push_back(i + 1);
        }
    }
}

void TfsParser::AssignCommentBlock(int block, const QString& text) {
    // A marker change invalidates the table SkipSpaces uses for its fast path.
    skipTableValid_ = false;
    // The text is "opener,closer": "(*,*)" gives "(*" and "*)". Without a comma the closer stays
    // empty, anything after a second comma is ignored, and any block number other than 1 sets the
    // second block.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    CommentBlock parts;
    parts.opener = comma < 0 ? text : text.left(comma);
    if (comma >= 0) {
        const qsizetype next = text.indexOf(QLatin1Char(','), comma + 1);
        parts.closer = text.mid(comma + 1, next < 0 ? -1 : next - comma - 1);
    }
    if (block == 1) {
        commentBlock1_ = text;
        block1_ = parts;
    } else {
        commentBlock2_ = text;
        block2_ = parts;
    }
}

// Characters are indexed by their low byte, so one beyond 255 marks the entry of the character
// sharing that byte.
void TfsParser::ConstructCharset(const QString& chars) {
    identifierCharset_.fill(false);
    for (QChar c : chars)
        identifierCharset_[c.unicode() & 0xFF] = true;
}

void TfsParser::AddExtendedCharset() {
    for (int i = 128; i < 256; ++i)
        identifierCharset_[i] = true;
}

namespace {
char16_t asciiLower(char16_t u) {
    return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
}
} // namespace

// Lengths must match first; then case-insensitive matching lowercases ASCII pairs directly and
// case-folds any other pair one character at a time, so "BEGIN" equals "begin".
bool TfsParser::sameText(QStringView a, QStringView b, bool caseSensitive) {
    if (a.size() != b.size())
        return false;
    if (caseSensitive)
        return a == b;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x < 128 && y < 128) {
            if (asciiLower(x) != asciiLower(y))
                return false;
        } else if (a[i].toCaseFolded() != b[i].toCaseFolded()) {
            return false;
        }
    }
    return true;
}

void TfsParser::AddKeyword(const QString& word) {
    if (word.isEmpty())
        return;
    // keywords_ stays sorted ignoring case. A word equal to one already present ignoring case is
    // dropped, so the first spelling is kept.
    auto folded = std::lower_bound(keywords_.begin(), keywords_.end(), word, lessInsensitive);
    if (folded != keywords_.end() && folded->compare(word, Qt::CaseInsensitive) == 0)
        return;
    keywords_.insert(folded, word);
    // The bucket is the ASCII-lowercased first character; every word starting beyond ASCII shares
    // bucket 0.
    const char16_t first = word.front().unicode();
    keywordsByFirst_[first < 128 ? asciiLower(first) : 0].push_back(word);
}

bool TfsParser::IsKeyWord(QStringView word) const {
    if (word.isEmpty())
        return false;
    const char16_t first = word.front().unicode();
    // An ASCII first character searches only its bucket; for example, "Begin" checks just the
    // words filed under 'b'.
    if (first < 128) {
        for (const QString& keyword : keywordsByFirst_[asciiLower(first)]) {
            if (sameText(keyword, word, caseSensitive_))
                return true;
        }
        return false;
    }
    // A letter beyond ASCII may still fold to an ASCII one.
    for (const QString& keyword : keywords_) {
        if (sameText(keyword, word, caseSensitive_))
            return true;
    }
    return false;
}

// Bounds come first, then a one-character reject before the full comparison.
bool TfsParser::startsWithAt(int position, QStringView marker) const {
    if (marker.isEmpty() || position < 1 || position - 1 + marker.size() > size_ ||
        data_[position - 1] != marker.front())
        return false;
    return QStringView(data_ + position - 1, marker.size()) == marker;
}

// A marker that ends in a word character ("rem") opens a comment only as a
// whole word, so names such as "remaining" stay code.
bool TfsParser::lineCommentAt(int position, const QString& marker) const {
    if (!startsWithAt(position, marker))
        return false;
    if (isIdentifierChar(marker.front()) && position > 1 && isIdentifierChar(at(position - 1)))
        return false;
    return !(isIdentifierChar(marker.back()) && isIdentifierChar(charAt(position + int(marker.size()))));
}

void TfsParser::skipLineComment() {
    // Where CR is no space, a comment after other text on its line leaves the
    // line end for an end-of-line token; one that starts its line takes it along.
    const bool stopAtCR = !skipEOL_ && position_ > 1 && at(position_ - 1).unicode() != 10;
    while (position_ <= size_) {
        const char16_t u = at(position_).unicode();
        // The line end itself is left for SkipSpaces, which always skips LF as space and stops at
        // a CR when skipEOL_ is off.
        if (u == 10 || (u == 13 && stopAtCR))
            break;
        ++position_;
    }
}

bool TfsParser::skipBlockComment(const CommentBlock& block) {
    if (!startsWithAt(position_, block.opener))
        return false;
    // An unfinished block swallows the rest of the source. The found 0-based index converts back
    // to a position: "{x}" at position 1 finds the closer at index 2, giving position 4, just past
    // it.
    const qsizetype from = position_ - 1 + block.opener.size();
    const qsizetype found = QStringView(data_, size_).indexOf(block.closer, from);
    position_ = found < 0 ? size_ + 1 : int(found + block.closer.size()) + 1;
    return true;
}

// Takes a whole run of CR and LF, so blank lines after a line end count as one end of line.
void TfsParser::consumeLineEnds() {
    while (position_ <= size_ && (at(position_).unicode() == 13 || at(position_).unicode() == 10))
        ++position_;
}

// Marks every character that can begin skipped text: controls and space, plus the first character
// of each comment marker and of the continuation character. First characters beyond ASCII share
// one flag.
void TfsParser::buildSkipTable() {
    skipStart_.fill(false);
    for (int c = 0; c <= 32; ++c)
        skipStart_[size_t(c)] = true;
    skipStartBeyondAscii_ = false;
    for (const QString* marker :
         {&commentLine1_, &commentLine2_, &block1_.opener, &block2_.opener, &skipChar_}) {
        if (marker->isEmpty())
            continue;
        const char16_t first = marker->front().unicode();
        if (first < 128)
            skipStart_[first] = true;
        else
            skipStartBeyondAscii_ = true;
    }
    skipTableValid_ = true;
}

void TfsParser::SkipSpaces() {
    if (!skipTableValid_)
        buildSkipTable();
    // Fast path: a character that can start nothing skippable makes the current position the token
    // start at once.
    if (position_ <= size_) {
        const char16_t u = at(position_).unicode();
        if (u < 128 ? !skipStart_[u] : !skipStartBeyondAscii_) {
            lastPosition_ = position_;
            return;
        }
    }
    // A continuation character is followed by an end of line that is consumed
    // once everything after the character is skipped; counting them keeps
    // long runs of continuations from recursing.
    int pendingLineEnds = 0;
    for (;;) {
        while (position_ <= size_) {
            const char16_t u = at(position_).unicode();
            // With skipEOL_ off, a CR stops skipping so GetEOL can see it; LF is always skipped
            // here.
            if (u > 32 || (u == 13 && !skipEOL_))
                break;
            ++position_;
        }
        if (!skipChar_.isEmpty() && position_ <= size_ && at(position_) == skipChar_.front()) {
            ++position_;
            ++pendingLineEnds;
            continue;
        }
        // Comment markers are tried only while at least one more character follows.
        if (position_ < size_ && mayStartSkip(at(position_).unicode())) {
            if (lineCommentAt(position_, commentLine1_) || lineCommentAt(position_, commentLine2_)) {
                skipLineComment();
                continue;
            }
            if (skipBlockComment(block1_) || skipBlockComment(block2_))
                continue;
        }
        // Example with skipEOL_ off and skipChar_ "_": in "a _ // note CR LF b" the comment stops
        // at the CR, skipping stops there too, and the pending count then consumes CR LF, so the
        // next token is b.
        if (pendingLineEnds > 0) {
            --pendingLineEnds;
            consumeLineEnds();
            continue;
        }
        break;
    }
    lastPosition_ = position_;
}

// Either way lastPosition_ ends at the start of the next token, which the token views slice from.
void TfsParser::skipIfEnabled() {
    if (skipSpace_)
        SkipSpaces();
    else
        lastPosition_ = position_;
}

// Returns true, having consumed the whole CR/LF run, only when a line end follows the skipped
// text.
bool TfsParser::GetEOL() {
    skipIfEnabled();
    const char16_t u = charAt(position_).unicode();
    if (position_ > size_ || (u != 13 && u != 10))
        return false;
    consumeLineEnds();
    return true;
}

// A first character below 127 must be in the charset and not a digit; any other first character is
// accepted. The view points into the loaded source and lasts until the next LoadSource. On failure
// the position stays after the skipped spaces.
QStringView TfsParser::ScanIdentifierView() {
    skipIfEnabled();
    if (position_ > size_)
        return {};
    const QChar first = at(position_);
    if (first.unicode() < 127 && (!identifierCharset_[first.unicode()] || isDigit(first)))
        return {};
    ++position_;
    while (position_ <= size_ && isIdentifierChar(at(position_)))
        ++position_;
    return QStringView(data_ + lastPosition_ - 1, position_ - lastPosition_);
}

// A keyword yields an empty view, but the position has already moved past it.
QStringView TfsParser::GetIdentView() {
    const QStringView word = ScanIdentifierView();
    return IsKeyWord(word) ? QStringView() : word;
}

// Skips no spaces itself and takes exactly one punctuation character, so ":=" takes two calls.
QStringView TfsParser::GetCharView() {
    if (position_ > size_ || !isPunctuation(at(position_).unicode()))
        return {};
    ++position_;
    return QStringView(data_ + position_ - 2, 1);
}

int TfsParser::readCode(int from, int to, int base) const {
    // Decimal codes must fit a signed 32-bit integer, hexadecimal ones 32 bits.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : 0x7FFFFFFFu;
    // The 64-bit sum cannot overflow before the check, since it is at most the limit times 16 plus
    // 15.
    std::uint64_t value = 0;
    for (int i = from; i < to; ++i) {
        value =
            value * std::uint64_t(base) + std::uint64_t(base == 16 ? hexValue(at(i)) : at(i).unicode() - '0');
        if (value > limit)
            raiseNotAnInteger(QStringView(data_ + from - 1, to - from));
    }
    // A hexadecimal code above 0x7FFFFFFF comes back negative; the callers keep only its low 16
    // bits.
    return int(std::uint32_t(value));
}

// Appends one quoted piece to content and moves past its closing quote. A control character before
// the close, including the 0 after the text, makes the string unfinished: content is restored and
// the position stays.
bool TfsParser::readQuotedPiece(QString& content) {
    if (stringQuotes_.isEmpty() || position_ > size_ || at(position_) != stringQuotes_.front())
        return false;
    const QChar quote = stringQuotes_.front();
    const qsizetype rollback = content.size();
    int i = position_ + 1;
    int run = i; // start of the plain characters not yet copied
    auto flush = [&](int end) {
        if (end > run)
            content.append(QStringView(data_ + run - 1, end - run));
    };
    for (;;) {
        const QChar c = charAt(i);
        if (breaksString(c)) {
            content.truncate(rollback);
            return false;
        }
        if (specStrChar_ && c == QLatin1Char('\\')) {
            flush(i);
            const QChar next = charAt(i + 1);
            if (breaksString(next)) {
                content.truncate(rollback);
                return false;
            }
            const char16_t lower = next.unicode() < 128 ? next.toLower().unicode() : next.unicode();
            if (lower == 'n') {
                content.append(QChar(10));
                i += 2;
            } else if (lower == 'r') {
                content.append(QChar(13));
                i += 2;
            } else if (lower == 'x') {
                int j = i + 2;
                while (isHexDigit(charAt(j)))
                    ++j;
                if (j > i + 2)
                    content.append(QChar(char16_t(readCode(i + 2, j, 16) & 0xFFFF)));
                i = j;
            } else {
                content.append(next);
                i += 2;
            }
            run = i;
            continue;
        }
        if (c == quote) {
            flush(i);
            // Without escapes, a doubled quote is one quote: 'it''s' gives it's. With escapes it
            // closes this piece, and GetString's next call reads on from the second quote, so
            // 'a''b' gives ab.
            if (!specStrChar_ && charAt(i + 1) == quote) {
                content.append(quote);
                i += 2;
                run = i;
                continue;
            }
            ++i;
            break;
        }
        ++i;
    }
    position_ = i;
    return true;
}

// Reads a character code such as #65 or, with the default hex prefix, #$41, both giving A. A #
// without digits reads nothing and leaves the position.
bool TfsParser::readCodePiece(QString& content) {
    if (position_ > size_ || at(position_) != QLatin1Char('#'))
        return false;
    int from = position_ + 1;
    int base = 10;
    if (!hexSequence_.isEmpty() && startsWithAt(from, hexSequence_)) {
        from += int(hexSequence_.size());
        base = 16;
    }
    int to = from;
    while (base == 16 ? isHexDigit(charAt(to)) : isDigit(charAt(to)))
        ++to;
    if (to == from)
        return false;
    content.append(QChar(char16_t(readCode(from, to, base) & 0xFFFF)));
    position_ = to;
    return true;
}

// Joins adjacent pieces, so 'ab'#13#10'cd' is one string. The result is wrapped in single quotes
// whatever the quote character is, so an empty literal comes back as '' and no string comes back
// empty.
QString TfsParser::GetString() {
    skipIfEnabled();
    QString content;
    bool any = false;
    while (readQuotedPiece(content) || readCodePiece(content))
        any = true;
    if (!any)
        return {};
    content.reserve(content.size() + 2);
    content.prepend(QLatin1Char('\''));
    content.append(QLatin1Char('\''));
    return content;
}

// A hex prefix must be followed by hex digits; "$" alone fails rather than falling back to
// decimal. The position moves only on success.
bool TfsParser::scanUnsignedInteger() {
    int p = position_;
    if (!hexSequence_.isEmpty() && startsWithAt(p, hexSequence_)) {
        p += int(hexSequence_.size());
        const int digits = p;
        while (p <= size_ && isHexDigit(at(p)))
            ++p;
        if (p == digits)
            return false;
    } else {
        const int digits = p;
        while (p <= size_ && isDigit(at(p)))
            ++p;
        if (p == digits)
            return false;
    }
    position_ = p;
    return true;
}

bool TfsParser::scanUnsignedReal() {
    const int start = position_;
    if (!scanUnsignedInteger())
        return false;
    int p = position_;
    // A dot not followed by a digit fails the whole real and restores the position. In "1..10",
    // GetNumber then falls back to the integer 1 and leaves the range dots.
    if (charAt(p) == QLatin1Char('.')) {
        if (!isDigit(charAt(p + 1))) {
            position_ = start;
            return false;
        }
        p += 2;
        while (isDigit(charAt(p)))
            ++p;
    }
    const QChar e = charAt(p);
    // An exponent is taken only with digits: in "2e" the number is 2 and e stays for the next
    // token.
    if (e == QLatin1Char('e') || e == QLatin1Char('E')) {
        int q = p + 1;
        if (charAt(q) == QLatin1Char('+') || charAt(q) == QLatin1Char('-'))
            ++q;
        if (isDigit(charAt(q))) {
            while (isDigit(charAt(q)))
                ++q;
            p = q;
        }
    }
    position_ = p;
    return true;
}

QString TfsParser::GetNumber() {
    skipIfEnabled();
    const int start = position_;
    if (!scanUnsignedReal() && !scanUnsignedInteger()) {
        position_ = start;
        return {};
    }
    QString token(data_ + lastPosition_ - 1, position_ - lastPosition_);
    // Numbers come back with "$" as the hex prefix whatever prefix the source uses; for example,
    // "0x1F" becomes "$1F" when hexSequence_ is "0x".
    if (!hexSequence_.isEmpty() && hexSequence_ != QLatin1String("$"))
        token.replace(hexSequence_, QStringLiteral("$"));
    return token;
}

// Reads up to the bracket closing an already consumed '<' or '['. Each '<' or '[' deepens and each
// '>' or ']' shallows, except inside single- or double-quoted text. The closer is neither included
// nor consumed, so "a[b]c>" gives a[b]c. With no closer the rest of the source is returned, and
// spaces are not skipped.
QStringView TfsParser::GetFRStringView() {
    const int start = position_;
    int depth = 1;
    bool inDouble = false;
    bool inSingle = false;
    while (position_ <= size_) {
        const char16_t u = at(position_).unicode();
        if (!inDouble && !inSingle) {
            if (u == '<' || u == '[') {
                ++depth;
            } else if (u == '>' || u == ']') {
                if (--depth == 0)
                    break;
            }
        }
        if (u == '"' && !inSingle)
            inDouble = !inDouble;
        else if (u == '\'' && !inDouble)
            inSingle = !inSingle;
        ++position_;
    }
    return QStringView(data_ + start - 1, position_ - start);
}

QString TfsParser::positionText(int position) const {
    QString text;
    appendPositionText(text, position);
    return text;
}

void TfsParser::appendPositionText(QString& out, int position) const {
    // 24 characters hold two signed 32-bit numbers of up to 11 characters each, plus the colon.
    char16_t text[24];
    out.append(QStringView(text, formatPosition(text, position)));
}

void TfsParser::lineColumn(int position, int& line, int& column) const {
    line = 1;
    int lineStart = 0;
    if (!yList_.empty()) {
        // Positions are asked for in source order, mostly on the line of the one before.
        const size_t cached = size_t(lastLine_);
        // Line L covers the positions above yList_[L - 1] up to yList_[L].
        if (cached >= 1 && cached <= yList_.size() && yList_[cached - 1] < position &&
            (cached == yList_.size() || position <= yList_[cached])) {
            line = lastLine_;
        } else {
            const auto it = std::lower_bound(yList_.begin(), yList_.end(), position);
            line = std::max(1, int(it - yList_.begin()));
            lastLine_ = line;
        }
        lineStart = yList_[size_t(line - 1)];
    }
    column = position - lineStart;
}

// Writes "line:column" without a terminator and returns its length.
int TfsParser::formatPosition(char16_t* out, int position) const {
    int line = 1;
    int column = 0;
    lineColumn(position, line, column);
    int length = 0;
    auto put = [out, &length](int value) {
        char16_t digits[12];
        int n = 12;
        // Negating through unsigned handles the most negative int too.
        unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            digits[--n] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0)
            digits[--n] = u'-';
        while (n < 12)
            out[length++] = digits[n++];
    };
    put(line);
    out[length++] = u':';
    put(column);
    return length;
}

// Inverse of lineColumn: x is the column and y the 1-based line, so (1, 2) in "ab\ncd" gives 4. A
// line outside yList_, including any line when it is empty, gives -1.
int TfsParser::GetPlainPosition(QPoint point) const {
    const int index = point.y() - 1;
    if (index < 0 || index >= int(yList_.size()))
        return -1;
    return point.x() + yList_[index];
}

} // namespace mb
