#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace mb {

// A position in a script's text, as the intermediate form writes it:
// "line:col". Entities and statements keep one each, so it is held in two
// numbers; a text of any other form (a hand-written intermediate form may
// carry one) is kept as written, in a table of its own, and read back the
// same.
class SourcePosition {
public:
    SourcePosition() = default;
    SourcePosition(int line, int column) : line_(line), column_(column) {}
    // The position a text names; an empty text gives the empty position.
    static SourcePosition fromText(QStringView text);
    // Where a position is given as text.
    SourcePosition(const QString& text) : SourcePosition(fromText(text)) {}

    bool isEmpty() const { return line_ == kEmpty; }
    // The text: "line:col", the text as it was written, or "" when empty.
    QString text() const;
    // The line number as the text's part before ":" reads (0 when it is none).
    int line() const;

    bool operator==(const SourcePosition& other) const = default;

private:
    static constexpr std::int32_t kEmpty = INT32_MIN;
    static constexpr std::int32_t kWritten = INT32_MIN + 1; // column_ indexes the table

    std::int32_t line_ = kEmpty;
    std::int32_t column_ = 0;
};

} // namespace mb
