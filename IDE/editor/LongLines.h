#pragma once

#include <QObject>

#include <vector>

class QKeyEvent;
class QsciScintilla;

namespace mb {

// Lines too long for the control to lay out at typing speed are shown cut: a
// line longer than kLongLineBytes shows its first kShownStartBytes, its last
// kShownEndBytes and, while the caret is on it, the stretch of a few thousand
// bytes around the caret; a mark stands where text is left out. The text
// itself stays whole in the control, so saving, copying, searching and
// replacing see every character, and keys echo at once however long the line.
//
// The control lays out a changed line whole, character by character through
// the platform's text shaping (about half a microsecond a character), so a
// line of a million characters costs half a second a key. What the cut relies
// on, all the control's own:
// - Text in a style that is not visible takes no room and is neither measured
//   nor drawn; kCutStyle is such a style, numbered above every lexer's styles.
// - The control moves styles with their text, gives inserted text the plain
//   style 0, and keeps styles a lexer has not been asked to redo.
// - A lexer styles whole lines, from the start of the line where the styled
//   text ends, and only when asked: when the control paints lines not styled
//   yet, or when a highlighter is set. The control reports SCN_UPDATEUI after
//   that styling and before it lays out and draws, so the cut is back in place
//   before the line is drawn.
// - SCI_STARTSTYLING sets the point up to which text counts as styled: after
//   cutting, it is put back where the lexer had left it, or lowered to the
//   line's start when a stretch coming into view needs the lexer's colours.
class LongLines final : public QObject {
    Q_OBJECT
public:
    static constexpr long kLongLineBytes = 10000;
    static constexpr long kShownStartBytes = 1000;
    static constexpr long kShownEndBytes = 100;
    // The stretch around the caret is three blocks of this size: the caret's
    // own and one on each side, so that it stays put while the caret moves
    // within its block.
    static constexpr long kBlockBytes = 1000;
    static constexpr int kCutStyle = 255;

    explicit LongLines(QsciScintilla& editor);

    // Cuts every long line again: after the page's styles were set anew (a
    // highlighter chosen), which shows all text.
    void refresh();
    // The control keeps its own edits (keys, cutting, pasting, dropping) off
    // text in a style that is not shown: before one of them would delete the
    // selection, the selection's text takes the plain style. What is not
    // deleted after all is cut again when the line is next drawn. Keys and
    // drops call this themselves; the page's edit commands call it.
    void uncutSelection();

    struct Span {
        long from;
        long to;
        bool operator==(const Span&) const = default;
    };
    // The stretches of the line (positions in the control) that are left out,
    // with the caret where given (-1: not on this line).
    static std::vector<Span> hiddenSpans(QsciScintilla& editor, long lineStart, long lineEnd, long caret);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool mayDeleteSelection(const QKeyEvent& key);
    long send(unsigned int message, unsigned long w = 0, long l = 0) const;
    void noteChange(long position, long length, bool inserted);
    // The lines the text changes since the last call touched, cut afresh.
    void cutChangedLines();
    // The lines on screen and the caret's, as the caret and the lexer left them.
    void cutShownLines();
    // Cuts the line as it should be; with force set, also when its ends look
    // cut already (text came into the middle of a left-out stretch).
    void cutLine(long line, bool force);
    bool inPlace(long start, long end, const std::vector<Span>& hidden) const;
    bool holdsCutStyle(long from, long to) const;
    // Whether the line shows a cut mark, as it does once cut, whatever its styles.
    bool holdsMark(long start, long end) const;
    long styleAt(long position) const;
    void setStyle(long from, long to, int style);
    void useCutStyle();

    QsciScintilla& editor_;
    // Where the text changed since the last cut (-1: nowhere).
    long changedFrom_ = -1;
    long changedTo_ = -1;
    // Whether any line was ever cut: until then, lines made short need no look.
    bool anyCut_ = false;
    bool cutting_ = false;
};

} // namespace mb
