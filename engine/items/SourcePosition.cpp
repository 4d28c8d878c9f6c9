/*
 * Packs a source position into two 32-bit numbers. A "line:col" text that would read back exactly
 * is stored as numbers; any other text is appended to a process-wide table, with line_ set to
 * kWritten and column_ set to its index. text() turns either form back into the text, and line()
 * reads the part before the colon.
 */
#include "engine/items/SourcePosition.h"

#include <deque>
#include <mutex>

namespace mb {

namespace {

// Positions of other forms than "line:col", as written; only ever added to.
struct WrittenPositions {
    std::mutex mutex;
    std::deque<QString> texts;
};

WrittenPositions& written() {
    static WrittenPositions* table = new WrittenPositions; // outlives every static entity
    return *table;
}

QString positionText(std::int32_t line, std::int32_t column) {
    // 24 code units hold two 11-character int32 values and the colon.
    char16_t buffer[24];
    char16_t* const end = buffer + 24;
    char16_t* p = end;
    auto put = [&p](std::int32_t value) {
        // The value is negated as unsigned, so the magnitude of INT32_MIN still fits.
        std::uint32_t v = value < 0 ? 0u - std::uint32_t(value) : std::uint32_t(value);
        do {
            *--p = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0)
            *--p = u'-';
    };
    // Digits are written backwards from the end, so the column comes first; for example (12, 5)
    // gives "12:5".
    put(column);
    *--p = u':';
    put(line);
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

// A decimal number as positionText writes one (an optional "-", no leading
// zeros), within 32 bits and not one of the marks.
bool readNumber(QStringView text, std::int32_t& value) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++i;
    // Rejects an empty number, leading zeros such as "07", and "-0", so that only text
    // positionText would write gets packed.
    if (i >= text.size() || (text[i] == u'0' && text.size() > i + 1) || (negative && text[i] == u'0'))
        return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // v stays at most 1000000000 before each step, so v * 10 + 9 cannot overflow int64.
        if (c < u'0' || c > u'9' || v > 1000000000)
            return false;
        v = v * 10 + (c - u'0');
    }
    v = negative ? -v : v;
    // INT32_MIN and INT32_MIN + 1 are the marks kEmpty and kWritten, so "-2147483648" and
    // "-2147483647" go to the table instead.
    if (v <= INT32_MIN + 1 || v > INT32_MAX)
        return false;
    value = std::int32_t(v);
    return true;
}

} // namespace

SourcePosition SourcePosition::fromText(QStringView text) {
    if (text.isEmpty())
        return SourcePosition();
    const qsizetype colon = text.indexOf(u':');
    SourcePosition p;
    // colon > 0 requires a line part; "12:5" is packed, while "12:05", ":5" or "a:b" go to the
    // table.
    if (colon > 0 && readNumber(text.left(colon), p.line_) && readNumber(text.mid(colon + 1), p.column_))
        return p;
    WrittenPositions& table = written();
    std::lock_guard lock(table.mutex);
    // A repeated text is appended again, so the table only grows.
    table.texts.push_back(text.toString());
    p.line_ = kWritten;
    p.column_ = std::int32_t(table.texts.size() - 1);
    return p;
}

QString SourcePosition::text() const {
    if (line_ == kEmpty)
        return QString();
    if (line_ == kWritten) {
        WrittenPositions& table = written();
        std::lock_guard lock(table.mutex);
        // The string is copied while the lock is held; appending to a deque leaves existing
        // elements where they are.
        return table.texts[std::size_t(column_)];
    }
    return positionText(line_, column_);
}

int SourcePosition::line() const {
    if (line_ == kEmpty)
        return 0;
    if (line_ == kWritten) {
        const QString t = text();
        const qsizetype colon = t.indexOf(u':');
        // For a written text, the part before the first colon, or the whole text if there is no
        // colon, is read as an int; text that is not a number gives 0.
        return QStringView(t).left(colon < 0 ? t.size() : colon).toInt();
    }
    return line_;
}

} // namespace mb
