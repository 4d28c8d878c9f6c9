#include "engine/gui/forms/TMemo.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/forms/TLiveStrings.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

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
        return false;
    }

private:
    std::function<void()> left_;
};

QStringList splitLines(const QString& text) {
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

} // namespace

TMemo::TMemo()
    : TTextControl(new QPlainTextEdit),
      lines_(std::make_unique<TLiveStrings>([this](TStrings::LineChange, int) { linesChanged(); })) {
    setDefaultSize(200, 100);
    QPlainTextEdit* e = &editor();
    watchPart(*e->viewport());
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] { edited(); });
    auto* watch = new LeaveWatch([this] { leave(); });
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

void TMemo::linesChanged() {
    showing_ = true;
    QStringList lines = lines_->lines();
    editor().setPlainText(lines.join(QLatin1Char('\n')));
    showing_ = false;
    fireFromSignal(*this, "OnChangeTracking");
    fireFromSignal(*this, "OnChange");
}

void TMemo::edited() {
    if (showing_)
        return;
    lines_->takeFromControl(splitLines(editor().toPlainText()));
    userChanged_ = true;
    fireFromSignal(*this, "OnChangeTracking");
}

void TMemo::leave() {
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
