#include "IDE/search/TextSearch.h"

#include "IDE/core/IdentifierTokenizer.h"
#include "IDE/core/SearchPattern.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/search/SearchState.h"

#include <Qsci/qsciscintilla.h>

namespace mb {

namespace {

using Sci = QsciScintillaBase;

struct Control {
    QsciScintilla& editor;
    QByteArray needle;
    // A needle searched as a pattern leaves whole words to us.
    bool checkWords = false;

    long send(unsigned int message, unsigned long w = 0, long l = 0) const {
        return editor.SendScintilla(message, w, l);
    }
    // The first match between start and end (start > end searches
    // backwards); the target then holds it. -1 when there is none.
    long find(long start, long end) const {
        for (;;) {
            send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
            const long found = editor.SendScintilla(
                Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
            if (found < 0 || !checkWords || isWholeWord(targetStart(), targetEnd()))
                return found;
            start = start <= end ? send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(targetStart()))
                                 : send(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(targetEnd()));
        }
    }
    QChar charAt(long position) const {
        const long end = send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
        QByteArray bytes(static_cast<qsizetype>(end - position) + 1, '\0');
        editor.SendScintilla(Sci::SCI_GETTEXTRANGE, position, end, bytes.data());
        const QString text = QString::fromUtf8(bytes.constData());
        return text.isEmpty() ? QChar() : text.front();
    }
    bool isWholeWord(long start, long end) const {
        const bool wordBefore =
            start > 0 &&
            isIdentifierChar(charAt(send(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(start))));
        const bool wordAfter = end < send(Sci::SCI_GETLENGTH) && isIdentifierChar(charAt(end));
        return !wordBefore && !wordAfter;
    }
    long targetStart() const { return send(Sci::SCI_GETTARGETSTART); }
    long targetEnd() const { return send(Sci::SCI_GETTARGETEND); }
    // Selects from anchor to caret and scrolls both into view.
    void select(long anchor, long caret) const {
        const long line = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
        send(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(line));
        send(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
        send(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(anchor), caret);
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

} // namespace

bool runTextSearch(QsciScintilla& editor, QWidget& page, const SearchState& state, bool replace,
                   bool backwards, bool fromCaret) {
    Control c{editor, state.searchText.toUtf8()};
    const bool empty = state.searchText.isEmpty();
    const long selStart = c.send(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = c.send(Sci::SCI_GETSELECTIONEND);
    int flags = 0;
    if (!state.caseSensitive && needsCaseClasses(state.searchText)) {
        c.needle = caseClassPattern(state.searchText).toUtf8();
        c.checkWords = state.wholeWords;
        flags = Sci::SCFIND_REGEXP | Sci::SCFIND_CXX11REGEX | Sci::SCFIND_MATCHCASE;
    } else {
        if (state.caseSensitive)
            flags |= Sci::SCFIND_MATCHCASE;
        if (state.wholeWords)
            flags |= Sci::SCFIND_WHOLEWORD;
    }
    c.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));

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
    if (!empty && !replace) {
        if (c.find(backwards ? scopeEnd : scopeStart, backwards ? scopeStart : scopeEnd) >= 0) {
            const long start = c.targetStart();
            const long end = c.targetEnd();
            backwards ? c.select(end, start) : c.select(start, end);
            found = 1;
        }
    } else if (!empty) {
        const QByteArray replacement = state.replaceText.toUtf8();
        const bool same = state.searchText == state.replaceText;
        bool askEach = true;
        long caret = -1;
        editor.beginUndoAction();
        while (c.find(backwards ? scopeEnd : scopeStart, backwards ? scopeStart : scopeEnd) >= 0) {
            const long start = c.targetStart();
            const long end = c.targetEnd();
            ++found;
            Prompter::ReplaceAnswer answer = Prompter::ReplaceAnswer::No;
            if (!same && askEach) {
                c.select(start, end);
                answer = prompter().askReplaceOccurrence(questionFor(c, page, start, state.searchText));
                if (answer == Prompter::ReplaceAnswer::Cancel)
                    break;
                if (answer == Prompter::ReplaceAnswer::All)
                    askEach = false;
            } else if (!same) {
                answer = Prompter::ReplaceAnswer::Yes;
            }
            long after = end;
            if (answer != Prompter::ReplaceAnswer::No) {
                c.send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
                editor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                                     replacement.constData());
                after = c.targetEnd();
                if (!backwards)
                    scopeEnd += after - end;
            }
            // Forwards the search goes on after the (inserted) text, backwards before the match.
            if (backwards)
                scopeEnd = start;
            else
                scopeStart = after;
            caret = backwards ? start : after;
        }
        editor.endUndoAction();
        if (caret >= 0)
            c.select(caret, caret);
    }

    if (found == 0) {
        prompter().beep(Prompter::Beep::Information);
        const long at = backwards ? selStart : selEnd;
        c.send(Sci::SCI_SETSEL, static_cast<unsigned long>(at), at);
    }
    return found > 0;
}

} // namespace mb
