#include "IDE/editor/LongLines.h"

#include <QByteArray>
#include <QColor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace mb {

namespace {

using Sci = QsciScintillaBase;

// The mark where text is left out: a tinted box over the characters on either
// side of the gap.
constexpr int kCutMark = Sci::INDIC_CONTAINER;

} // namespace

LongLines::LongLines(QsciScintilla& editor) : QObject(&editor), editor_(editor) {
    // The notices before a change come even while a key's changes are
    // gathered: they give where the text changes.
    connect(&editor_, &Sci::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                if (type & Sci::SC_MOD_BEFOREINSERT)
                    noteChange(position, length, true);
                else if (type & Sci::SC_MOD_BEFOREDELETE)
                    noteChange(position, length, false);
            });
    connect(&editor_, &QsciScintilla::textChanged, this, [this] { cutChangedLines(); });
    connect(&editor_, &Sci::SCN_UPDATEUI, this, [this](int) { cutShownLines(); });
    editor_.installEventFilter(this);
    editor_.viewport()->installEventFilter(this);
    send(Sci::SCI_INDICSETSTYLE, kCutMark, Sci::INDIC_STRAIGHTBOX);
    editor_.SendScintilla(Sci::SCI_INDICSETFORE, kCutMark, QColor(230, 120, 0));
    send(Sci::SCI_INDICSETALPHA, kCutMark, 90);
    send(Sci::SCI_INDICSETOUTLINEALPHA, kCutMark, 255);
    useCutStyle();
}

long LongLines::send(unsigned int message, unsigned long w, long l) const {
    return editor_.SendScintilla(message, w, l);
}

bool LongLines::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == &editor_ && mayDeleteSelection(*static_cast<QKeyEvent*>(event)))
            uncutSelection();
        break;
    case QEvent::InputMethod:
        if (watched == &editor_ && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            uncutSelection();
        break;
    case QEvent::Drop:
        // Moving text by dragging deletes it where it was.
        if (watched == editor_.viewport())
            uncutSelection();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool LongLines::mayDeleteSelection(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    if (key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Paste))
        return true;
    // A character typed over the selection (AltGr gives some).
    const Qt::KeyboardModifiers commands = key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return commands == Qt::NoModifier && !key.text().isEmpty() && key.text().front().isPrint();
}

void LongLines::uncutSelection() {
    if (!anyCut_)
        return;
    long lowest = -1;
    const long selections = send(Sci::SCI_GETSELECTIONS);
    for (long i = 0; i < selections; ++i) {
        const long from = send(Sci::SCI_GETSELECTIONNSTART, static_cast<unsigned long>(i));
        const long to = send(Sci::SCI_GETSELECTIONNEND, static_cast<unsigned long>(i));
        if (!holdsCutStyle(from, to))
            continue;
        const long styledTo = send(Sci::SCI_GETENDSTYLED);
        setStyle(from, to, 0);
        send(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(styledTo));
        lowest = lowest < 0 ? from : std::min(lowest, from);
    }
    if (lowest < 0)
        return;
    // What stays (the edit was refused, or kept the text) is cut again when
    // the line is next drawn, in the lexer's colours.
    const long line = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(lowest));
    const long lineStart = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    send(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(std::min(send(Sci::SCI_GETENDSTYLED), lineStart)));
}

void LongLines::useCutStyle() {
    if (send(Sci::SCI_STYLEGETVISIBLE, kCutStyle) != 0)
        send(Sci::SCI_STYLESETVISIBLE, kCutStyle, 0);
}

void LongLines::refresh() {
    useCutStyle();
    changedFrom_ = 0;
    changedTo_ = send(Sci::SCI_GETLENGTH);
    cutChangedLines();
}

std::vector<LongLines::Span> LongLines::hiddenSpans(QsciScintilla& editor, long lineStart, long lineEnd,
                                                    long caret) {
    // Cuts fall between characters, never inside one.
    auto at = [&](long position) {
        position = std::clamp(position, lineStart, lineEnd);
        if (position == lineStart || position == lineEnd)
            return position;
        const long after = editor.SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
        return editor.SendScintilla(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(after));
    };
    std::vector<Span> shown{{lineStart, at(lineStart + kShownStartBytes)},
                            {at(lineEnd - kShownEndBytes), lineEnd}};
    if (caret >= lineStart && caret <= lineEnd) {
        const long block = (caret - lineStart) / kBlockBytes;
        shown.push_back(
            {at(lineStart + (block - 1) * kBlockBytes), at(lineStart + (block + 2) * kBlockBytes)});
    }
    std::sort(shown.begin(), shown.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> hidden;
    long from = lineStart;
    for (const Span& s : shown) {
        if (s.from > from)
            hidden.push_back({from, s.from});
        from = std::max(from, s.to);
    }
    if (lineEnd > from)
        hidden.push_back({from, lineEnd});
    return hidden;
}

void LongLines::noteChange(long position, long length, bool inserted) {
    if (changedFrom_ < 0) {
        changedFrom_ = position;
        changedTo_ = inserted ? position + length : position;
        return;
    }
    // What was noted moves with the text after the change.
    if (inserted) {
        if (changedTo_ >= position)
            changedTo_ += length;
        changedTo_ = std::max(changedTo_, position + length);
    } else {
        if (changedTo_ >= position + length)
            changedTo_ -= length;
        else if (changedTo_ > position)
            changedTo_ = position;
        changedTo_ = std::max(changedTo_, position);
    }
    changedFrom_ = std::min(changedFrom_, position);
}

void LongLines::cutChangedLines() {
    if (changedFrom_ < 0 || cutting_)
        return;
    const long length = send(Sci::SCI_GETLENGTH);
    const long from = std::min(changedFrom_, length);
    const long to = std::min(changedTo_, length);
    changedFrom_ = changedTo_ = -1;
    if (!anyCut_ && length <= kLongLineBytes)
        return;
    cutting_ = true;
    useCutStyle();
    const long first = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(from));
    const long last = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(to));
    for (long line = first; line <= last; ++line)
        cutLine(line, true);
    cutting_ = false;
}

void LongLines::cutShownLines() {
    if (!anyCut_ || cutting_)
        return;
    cutting_ = true;
    useCutStyle();
    const long lines = send(Sci::SCI_GETLINECOUNT);
    const long first =
        send(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(send(Sci::SCI_GETFIRSTVISIBLELINE)));
    const long last = std::min(lines - 1, first + send(Sci::SCI_LINESONSCREEN) + 1);
    for (long line = first; line <= last; ++line)
        cutLine(line, false);
    const long caretLine =
        send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(send(Sci::SCI_GETCURRENTPOS)));
    if (caretLine < first || caretLine > last)
        cutLine(caretLine, false);
    cutting_ = false;
}

bool LongLines::holdsCutStyle(long from, long to) const {
    if (to <= from)
        return false;
    // Character and style bytes in turn, and two closing zeros.
    QByteArray styled(2 * (to - from) + 2, '\0');
    editor_.SendScintilla(Sci::SCI_GETSTYLEDTEXT, from, to, styled.data());
    for (qsizetype i = 1; i < styled.size() - 2; i += 2)
        if (static_cast<unsigned char>(styled[i]) == kCutStyle)
            return true;
    return false;
}

void LongLines::setStyle(long from, long to, int style) {
    if (to <= from)
        return;
    send(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(from));
    send(Sci::SCI_SETSTYLING, static_cast<unsigned long>(to - from), style);
}

long LongLines::styleAt(long position) const {
    // The control hands the style byte over as a signed char.
    return send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)) & 0xFF;
}

bool LongLines::holdsMark(long start, long end) const {
    return send(Sci::SCI_INDICATORVALUEAT, kCutMark, start) != 0 ||
           send(Sci::SCI_INDICATOREND, kCutMark, start) < end;
}

bool LongLines::inPlace(long start, long end, const std::vector<Span>& hidden) const {
    for (const Span& s : hidden) {
        if (styleAt(s.from) != kCutStyle || styleAt(s.to - 1) != kCutStyle)
            return false;
        if ((s.from > start && styleAt(s.from - 1) == kCutStyle) ||
            (s.to < end && styleAt(s.to) == kCutStyle))
            return false;
    }
    return true;
}

void LongLines::cutLine(long line, bool force) {
    const long start = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = send(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const long styledTo = send(Sci::SCI_GETENDSTYLED);
    if (end - start <= kLongLineBytes) {
        // A line made short again shows whole, in the lexer's colours.
        if (anyCut_ && holdsCutStyle(start, end)) {
            setStyle(start, end, 0);
            send(Sci::SCI_SETINDICATORCURRENT, kCutMark);
            send(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), end - start);
            send(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(std::min(styledTo, start)));
        }
        return;
    }
    anyCut_ = true;
    const long caret = send(Sci::SCI_GETCURRENTPOS);
    const bool caretHere = caret >= start && caret <= end;
    const std::vector<Span> hidden = hiddenSpans(editor_, start, end, caretHere ? caret : -1);
    if (!force && inPlace(start, end, hidden))
        return;

    // The caret keeps its place on screen while the stretch around it moves.
    // Where it stands is asked only while the line is cut: measuring a line
    // shown whole (as the lexer leaves it) lays it out whole.
    const bool marked = holdsMark(start, end);
    const bool measurable = caretHere && std::any_of(hidden.begin(), hidden.end(), [&](const Span& s) {
                                return styleAt(s.from) == kCutStyle || styleAt(s.to - 1) == kCutStyle;
                            });
    const long caretX = measurable ? send(Sci::SCI_POINTXFROMPOSITION, 0, caret) : 0;

    // Stretches coming into view were cut before: plain until the lexer
    // colours them again.
    bool relex = false;
    long from = start;
    for (size_t i = 0; i <= hidden.size(); ++i) {
        const long to = i < hidden.size() ? hidden[i].from : end;
        if (holdsCutStyle(from, to)) {
            setStyle(from, to, 0);
            relex = true;
        }
        if (i < hidden.size())
            from = hidden[i].to;
    }
    send(Sci::SCI_SETINDICATORCURRENT, kCutMark);
    send(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), end - start);
    for (const Span& s : hidden) {
        setStyle(s.from, s.to, kCutStyle);
        // The start and the end of a line are always shown: a gap has characters on both sides.
        const long markFrom = send(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(s.from));
        const long markTo = send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(s.to));
        send(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(markFrom), markTo - markFrom);
    }
    send(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(relex ? std::min(styledTo, start) : styledTo));
    if (!caretHere)
        return;

    if (!marked) {
        // A line cut for the first time may have been laid out whole: the
        // scroll width follows the lines as they are shown from now on.
        send(Sci::SCI_SETSCROLLWIDTH, 1);
        send(Sci::SCI_SCROLLCARET);
    } else if (measurable) {
        const long moved = send(Sci::SCI_POINTXFROMPOSITION, 0, caret) - caretX;
        if (moved != 0)
            send(Sci::SCI_SETXOFFSET,
                 static_cast<unsigned long>(std::max(0L, send(Sci::SCI_GETXOFFSET) + moved)));
    }
}

} // namespace mb
