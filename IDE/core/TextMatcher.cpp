/*
 * Finds the needle in a text view, forwards or backwards, optionally folding case and demanding
 * whole words. next and previous each run one search loop that skips candidates failing the
 * whole-word test. all chains those calls, so each search resumes where the last match ended or
 * began.
 */
#include "IDE/core/TextMatcher.h"

#include "IDE/core/IdentifierTokenizer.h"

namespace mb {

TextMatcher::TextMatcher(QStringView text, const QString& needle, Options options, QChar before, QChar after)
    : text_(text), needle_(needle), options_(options), before_(before), after_(after) {}

// A match touching an edge of the view is judged by before_ or after_. For example, needle "ab" at
// 0 in "ab+" tests before_ on the left and '+' on the right.
bool TextMatcher::isWholeWord(qsizetype start) const {
    const qsizetype end = start + needle_.size();
    const QChar left = start > 0 ? text_[start - 1] : before_;
    const QChar right = end < text_.size() ? text_[end] : after_;
    return !isIdentifierChar(left) && !isIdentifierChar(right);
}

std::optional<TextRange> TextMatcher::next(qsizetype from) const {
    if (needle_.isEmpty())
        return std::nullopt;
    const Qt::CaseSensitivity cs = options_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    while (from >= 0 && from + needle_.size() <= text_.size()) {
        const qsizetype at = text_.indexOf(needle_, from, cs);
        if (at < 0)
            break;
        if (!options_.wholeWords || isWholeWord(at))
            return TextRange{at, at + needle_.size()};
        // Resuming one character on, not past the rejected candidate, still finds a whole-word
        // match overlapping it.
        from = at + 1;
    }
    return std::nullopt;
}

std::optional<TextRange> TextMatcher::previous(qsizetype end) const {
    if (needle_.isEmpty())
        return std::nullopt;
    const Qt::CaseSensitivity cs = options_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // lastIndexOf takes the last start to try, so the latest start ending by end is end minus the
    // needle's length (end 10, needle 3: from 7). The loop guards from >= 0 because Qt counts a
    // negative from back from the text's end.
    qsizetype from = std::min(end, text_.size()) - needle_.size();
    while (from >= 0) {
        const qsizetype at = text_.lastIndexOf(needle_, from, cs);
        if (at < 0)
            break;
        if (!options_.wholeWords || isWholeWord(at))
            return TextRange{at, at + needle_.size()};
        from = at - 1;
    }
    return std::nullopt;
}

std::vector<TextRange> TextMatcher::all(bool backwards) const {
    std::vector<TextRange> found;
    if (backwards) {
        for (auto m = previous(text_.size()); m; m = previous(m->start))
            found.push_back(*m);
    } else {
        // Resuming at m->end, or backwards at m->start, keeps matches from overlapping.
        for (auto m = next(0); m; m = next(m->end))
            found.push_back(*m);
    }
    return found;
}

} // namespace mb
