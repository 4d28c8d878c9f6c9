#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace mb {

// A stretch of text: from start up to (not including) end.
struct TextRange {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Plain-text matching as Find and Replace do it, in one walk over the text.
// Letter case counts only when asked (ignoring it folds every script's
// letters, not only ASCII); a whole word has no identifier character (letter,
// digit, "_") just before or after it. The text searched is a scope within a
// larger one: before and after are the characters just outside it (null at
// the ends of the whole text), so that whole words are judged by what really
// surrounds the scope.
class TextMatcher {
public:
    struct Options {
        bool caseSensitive = false;
        bool wholeWords = false;
    };

    TextMatcher(QStringView text, const QString& needle, Options options, QChar before = {},
                QChar after = {});

    // The first match that starts at or after from.
    std::optional<TextRange> next(qsizetype from) const;
    // The last match that ends at or before end.
    std::optional<TextRange> previous(qsizetype end) const;
    // Every match in the order a walk finds them: forwards from the start, each
    // search going on after the match before; or backwards from the end, each
    // going on before it. Matches never overlap.
    std::vector<TextRange> all(bool backwards) const;

private:
    bool isWholeWord(qsizetype start) const;

    QStringView text_;
    QString needle_;
    Options options_;
    QChar before_;
    QChar after_;
};

} // namespace mb
