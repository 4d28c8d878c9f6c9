#include "IDE/search/TextSearch.h"

#include "IDE/core/RangeReplacement.h"
#include "IDE/core/TextMatcher.h"
#include "IDE/core/Utf8Text.h"
#include "IDE/editor/ControlBytes.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/search/SearchState.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <span>

namespace mb {

namespace {

using Sci = QsciScintillaBase;

// The longest UTF-8 sequence: this much around the scope holds the
// characters just outside it.
constexpr long kContextBytes = 4;

struct Control {
    QsciScintilla& editor;

    long send(unsigned int message, unsigned long w = 0, long l = 0) const {
        return editor.SendScintilla(message, w, l);
    }
    // Selects from anchor to caret and scrolls both into view.
    void select(long anchor, long caret) const {
        const long line = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
        send(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(line));
        send(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
        send(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(anchor), caret);
    }
    void replace(long start, long end, QByteArrayView bytes) const {
        send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
        editor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
    }
};

// The scope's text as the pass found it.
struct Scope {
    long offset = 0;  // the scope's first byte in the control
    QByteArray bytes; // the scope's bytes
    QString text;     // the same, decoded for matching
    QChar before;     // the character just before the scope (null at the start)
    QChar after;      // the character just after it (null at the end)

    Scope(QsciScintilla& editor, long start, long end) : offset(start) {
        const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
        bytes = controlBytes(editor, start, end);
        text = decodeUtf8Lenient(bytes);
        // Control positions are character starts: the character before the
        // scope ends its few bytes, the one after starts its own.
        const QString left =
            decodeUtf8Lenient(controlBytes(editor, std::max(0L, start - kContextBytes), start));
        const QString right =
            decodeUtf8Lenient(controlBytes(editor, end, std::min(length, end + kContextBytes)));
        before = left.isEmpty() ? QChar() : left.back();
        after = right.isEmpty() ? QChar() : right.front();
    }

    // The matches' byte ranges within the scope, in the order given.
    std::vector<TextRange> byteRanges(const std::vector<TextRange>& matches, bool descending) const {
        std::vector<TextRange> ranges(matches.size());
        Utf8Offsets offsets(bytes);
        // The offsets walk forwards only.
        auto convert = [&](size_t i) {
            ranges[i].start = offsets.byteOffset(matches[i].start);
            ranges[i].end = offsets.byteOffset(matches[i].end);
        };
        if (descending)
            for (size_t i = matches.size(); i-- > 0;)
                convert(i);
        else
            for (size_t i = 0; i < matches.size(); ++i)
                convert(i);
        return ranges;
    }
};

// Where the match is on the screen, for placing the confirmation beside it.
Prompter::ReplaceQuestion questionFor(const Control& c, QWidget& page, long position, const QString& text) {
    const long line = c.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const int x = static_cast<int>(c.send(Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(c.send(Sci::SCI_POINTYFROMPOSITION, 0, position));
    const int height = static_cast<int>(c.send(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    const QPoint topLeft = c.editor.viewport()->mapToGlobal(QPoint(x, y));
    Prompter::ReplaceQuestion question;
    question.editorRect = QRect(page.mapToGlobal(QPoint(0, 0)), page.size());
    question.x = topLeft.x();
    question.y1 = topLeft.y();
    question.y2 = topLeft.y() + height;
    question.searchText = text;
    return question;
}

// Replaces the matches (byte ranges of the scope, in walking order) without
// asking, a long stretch per change: forwards from the first, backwards from
// the last, so that a cancelled pass has done what a walk would have done.
// shift is how far the text at the first match has moved since the pass
// began. Returns where the caret goes: after the last replacement (before
// it, backwards).
long replaceWithoutAsking(const Control& c, QWidget& page, const Scope& scope,
                          std::span<const TextRange> matches, QByteArrayView replacement, bool backwards,
                          long shift, qsizetype stretchBytes) {
    std::vector<TextRange> ascending(matches.begin(), matches.end());
    if (backwards)
        std::reverse(ascending.begin(), ascending.end());
    const qsizetype first = ascending.front().start;
    const qsizetype total = ascending.back().end - first;
    const std::unique_ptr<Prompter::Progress> progress =
        prompter().startProgress(&page, QStringLiteral("Replacing..."), total);
    std::span<const TextRange> left(ascending);
    qsizetype done = 0;
    long caret = -1;
    while (!left.empty()) {
        std::span<const TextRange> run;
        if (backwards) {
            run = left.last(runFromBack(left, stretchBytes));
            left = left.first(left.size() - run.size());
        } else {
            run = left.first(runFromFront(left, stretchBytes));
            left = left.subspan(run.size());
        }
        const QByteArray text = replaceRanges(scope.bytes, run, replacement);
        const long start = scope.offset + run.front().start + shift;
        const long end = scope.offset + run.back().end + shift;
        c.replace(start, end, text);
        if (backwards) {
            caret = start;
        } else {
            shift += static_cast<long>(text.size()) - (end - start);
            caret = start + static_cast<long>(text.size());
        }
        done += run.back().end - run.front().start;
        if (!left.empty() && !progress->advance(done))
            break;
    }
    return caret;
}

long replaceMatches(const Control& c, QWidget& page, const SearchState& state, const Scope& scope,
                    const TextMatcher& matcher, bool backwards, qsizetype stretchBytes) {
    const std::vector<TextRange> matches = scope.byteRanges(matcher.all(backwards), backwards);
    const QByteArray replacement = state.replaceText.toUtf8();
    const bool same = state.searchText == state.replaceText;
    // Forwards, every replacement moves the text after it, where the later
    // matches are; backwards, the later matches lie before it.
    long shift = 0;
    long caret = -1;
    c.editor.beginUndoAction();
    for (size_t i = 0; i < matches.size(); ++i) {
        const long start = scope.offset + matches[i].start + shift;
        const long end = scope.offset + matches[i].end + shift;
        Prompter::ReplaceAnswer answer = Prompter::ReplaceAnswer::No;
        if (!same) {
            c.select(start, end);
            answer = prompter().askReplaceOccurrence(questionFor(c, page, start, state.searchText));
        }
        if (answer == Prompter::ReplaceAnswer::Cancel)
            break;
        if (answer == Prompter::ReplaceAnswer::All) {
            caret = replaceWithoutAsking(c, page, scope, std::span(matches).subspan(i), replacement,
                                         backwards, shift, stretchBytes);
            break;
        }
        long after = end;
        if (answer == Prompter::ReplaceAnswer::Yes) {
            c.replace(start, end, replacement);
            after = start + static_cast<long>(replacement.size());
            if (!backwards)
                shift += after - end;
        }
        caret = backwards ? start : after;
    }
    c.editor.endUndoAction();
    if (caret >= 0)
        c.select(caret, caret);
    return static_cast<long>(matches.size());
}

} // namespace

bool runTextSearch(QsciScintilla& editor, QWidget& page, const SearchState& state, bool replace,
                   bool backwards, bool fromCaret, qsizetype stretchBytes) {
    Control c{editor};
    const long selStart = c.send(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = c.send(Sci::SCI_GETSELECTIONEND);
    long scopeStart = 0;
    long scopeEnd = c.send(Sci::SCI_GETLENGTH);
    if (state.selectionOnly && selStart != selEnd) {
        scopeStart = selStart;
        scopeEnd = selEnd;
    } else if (fromCaret) {
        // From the caret, past a selected match: Find Previous after Find
        // Next goes to the match before, not to the one just found.
        if (backwards)
            scopeEnd = selStart;
        else
            scopeStart = selEnd;
    }

    long found = 0;
    if (!state.searchText.isEmpty()) {
        const Scope scope(editor, scopeStart, scopeEnd);
        const TextMatcher matcher(scope.text, state.searchText, {state.caseSensitive, state.wholeWords},
                                  scope.before, scope.after);
        if (replace) {
            found = replaceMatches(c, page, state, scope, matcher, backwards, stretchBytes);
        } else if (const auto match = backwards ? matcher.previous(scope.text.size()) : matcher.next(0)) {
            const TextRange bytes = scope.byteRanges({*match}, false).front();
            const long start = scope.offset + bytes.start;
            const long end = scope.offset + bytes.end;
            backwards ? c.select(end, start) : c.select(start, end);
            found = 1;
        }
    }

    if (found == 0) {
        prompter().beep(Prompter::Beep::Information);
        const long at = backwards ? selStart : selEnd;
        c.send(Sci::SCI_SETSEL, static_cast<unsigned long>(at), at);
    }
    return found > 0;
}

} // namespace mb
