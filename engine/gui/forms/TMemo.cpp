/*
 * Backs a memo with a QPlainTextEdit and a live Lines list kept in step both ways. A script change
 * to Lines reaches linesChanged, which patches one paragraph of the document when it can and
 * otherwise sets the whole text, then fires OnChangeTracking and OnChange. The showing_ flag keeps
 * that edit from coming back through edited. A user edit splits the whole text into Lines again,
 * quietly, fires OnChangeTracking and marks the memo as changed; OnChange then fires once, when
 * focus leaves the editor.
 */
#include "engine/gui/forms/TMemo.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/forms/TLiveStrings.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace mb {

namespace {

// Tells the memo when the user leaves it.
class LeaveWatch : public QObject {
public:
    explicit LeaveWatch(std::function<void()> left) : left_(std::move(left)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut)
            left_();
        // Returning false lets the editor still handle the focus loss itself.
        return false;
    }

private:
    std::function<void()> left_;
};

QStringList splitLines(const QString& text) {
    // An empty text gives no lines rather than one empty line, so Lines.Count is 0 for an empty
    // memo.
    if (text.isEmpty())
        return {};
    // For example, "a\n" gives two lines, "a" and an empty one.
    return text.split(QLatin1Char('\n'));
}

// Whether the text would make more than one paragraph of the document.
bool breaksLines(const QString& text) {
    for (QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
            c == QChar(QChar::LineSeparator))
            return true;
    return false;
}

} // namespace

TMemo::TMemo()
    : TTextControl(new QPlainTextEdit),
      lines_(std::make_unique<TLiveStrings>(
          [this](TStrings::LineChange change, int index) { linesChanged(change, index); })) {
    setDefaultSize(200, 100);
    QPlainTextEdit* e = &editor();
    watchPart(*e->viewport());
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { edited(); });
    auto* watch = new LeaveWatch([this] { leave(); });
    // The filter is parented to the editor, so it is freed together with the editor.
    watch->setParent(e);
    e->installEventFilter(watch);
    applyText();
}

TMemo::~TMemo() = default;

QPlainTextEdit& TMemo::editor() const {
    return *static_cast<QPlainTextEdit*>(widget());
}

void TMemo::applyText() {
    TTextControl::applyText();
    editor().setLineWrapMode(WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

QString TMemo::Text() const {
    return editor().toPlainText();
}

void TMemo::SetText(const QString& text) {
    lines_->SetText(text);
}

void TMemo::linesChanged(TStrings::LineChange change, int index) {
    // textChanged calls edited for this change too; showing_ makes edited ignore it.
    showing_ = true;
    QTextDocument& doc = *editor().document();
    // The script's change is no step the user could undo (as when the whole
    // text is set).
    doc.setUndoRedoEnabled(false);
    if (!showLine(change, index))
        editor().setPlainText(lines_->lines().join(QLatin1Char('\n')));
    doc.setUndoRedoEnabled(true);
    showing_ = false;
    fireFromSignal(*this, "OnChangeTracking");
    fireFromSignal(*this, "OnChange");
}

bool TMemo::showLine(TStrings::LineChange change, int index) {
    // The document holds a paragraph per line (one empty paragraph for no
    // lines, as for one empty line).
    using Change = TStrings::LineChange;
    const int count = lines_->Count();
    // before is the line count before the change; for example, an insert that leaves 4 lines means
    // 3 before, and a delete that leaves 2 means 3 before.
    const int before = change == Change::Inserted ? count - 1 : change == Change::Deleted ? count + 1 : count;
    QTextDocument& doc = *editor().document();
    // Only a document whose paragraph count matches the old line count is patched. One empty
    // paragraph stands both for no lines and for one empty line, so fewer than two lines before,
    // no lines after, a Reset or a bad index all set the whole text again.
    if (change == Change::Reset || index < 0 || before < 2 || count < 1 || doc.blockCount() != before)
        return false;
    // A new text that holds a break would make more paragraphs than lines.
    if (change != Change::Deleted && breaksLines(lines_->Strings(index)))
        return false;
    QTextCursor c(&doc);
    switch (change) {
    case Change::Inserted:
        // The break and the text in one edit: the view lays the paragraphs
        // out once, after both.
        if (index == count - 1) {
            // Appending the last line: a break and then the text, at the end of the document.
            c.movePosition(QTextCursor::End);
            c.insertText(QLatin1Char('\n') + lines_->Strings(index));
        } else {
            // Elsewhere, the text and a break go in at the start of the paragraph now at that
            // index, which pushes it down one.
            c.setPosition(doc.findBlockByNumber(index).position());
            c.insertText(lines_->Strings(index) + QLatin1Char('\n'));
        }
        break;
    case Change::Deleted:
        // The paragraph goes with the break before it, or the first one with
        // the break after it.
        if (index > 0) {
            const QTextBlock gone = doc.findBlockByNumber(index);
            // For example, a paragraph starting at 10 with length 4 (three characters plus its
            // break) is selected from 9 to 13: the break before it and its text.
            c.setPosition(gone.position() - 1);
            c.setPosition(gone.position() + gone.length() - 1, QTextCursor::KeepAnchor);
        } else {
            // The cursor starts at 0, so the selection runs to the start of paragraph 1 and takes
            // the first paragraph together with its break.
            c.setPosition(doc.findBlockByNumber(1).position(), QTextCursor::KeepAnchor);
        }
        c.removeSelectedText();
        break;
    case Change::Replaced: {
        const QTextBlock line = doc.findBlockByNumber(index);
        c.setPosition(line.position());
        // Subtracting 1 leaves the paragraph's own break out of the selection.
        c.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
        c.insertText(lines_->Strings(index));
        break;
    }
    case Change::Reset:
        break;
    }
    return true;
}

void TMemo::edited() {
    if (showing_)
        return;
    // Every edit splits the whole text again and hands it to Lines quietly, so linesChanged does
    // not run.
    lines_->takeFromControl(splitLines(editor().toPlainText()));
    userChanged_ = true;
    fireFromSignal(*this, "OnChangeTracking");
}

void TMemo::leave() {
    // OnChange fires on leaving only when the user has edited since the last time it fired.
    if (!userChanged_)
        return;
    userChanged_ = false;
    fireFromSignal(*this, "OnChange");
}

bool TMemo::ReadOnly() const {
    return editor().isReadOnly();
}

void TMemo::SetReadOnly(bool readOnly) {
    editor().setReadOnly(readOnly);
}

int TMemo::SelStart() const {
    return editor().textCursor().selectionStart();
}

void TMemo::SetSelStart(int start) {
    QTextCursor c = editor().textCursor();
    // The position is clamped to the text; for example, -5 puts the cursor at the start.
    c.setPosition(std::clamp(start, 0, static_cast<int>(editor().toPlainText().size())));
    editor().setTextCursor(c);
}

int TMemo::SelLength() const {
    const QTextCursor c = editor().textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TMemo::SetSelLength(int length) {
    QTextCursor c = editor().textCursor();
    const int start = c.selectionStart();
    const int size = static_cast<int>(editor().toPlainText().size());
    c.setPosition(start);
    // The end is clamped between the start and the end of the text, so a negative length selects
    // nothing.
    c.setPosition(std::clamp(start + length, start, size), QTextCursor::KeepAnchor);
    editor().setTextCursor(c);
}

QString TMemo::SelText() const {
    // Qt marks line breaks in a selection with U+2029.
    return editor().textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
}

void TMemo::GoToTextEnd() {
    editor().moveCursor(QTextCursor::End);
}

void TMemo::GoToTextBegin() {
    editor().moveCursor(QTextCursor::Start);
}

void TMemo::GotoLineEnd() {
    editor().moveCursor(QTextCursor::EndOfLine);
}

void TMemo::GoToLineBegin() {
    editor().moveCursor(QTextCursor::StartOfLine);
}

} // namespace mb
