/*
 * Wraps a QLineEdit as a script edit. Qt's textChanged, textEdited and editingFinished signals
 * feed OnChangeTracking, OnTyping and finished. finished fires OnChange only when the text differs
 * from reported_, the text last reported. The script setters map script values onto Qt's: a
 * MaxLength of 0 stands for Qt's limit, and positions and lengths are clamped to the text.
 */
#include "engine/gui/forms/TCustomEdit.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/graphics/TBrush.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace mb {

TCustomEdit::TCustomEdit() : TTextControl(new QLineEdit), selectionFill_(std::make_unique<TBrush>()) {
    setDefaultSize(100, 22);
    QLineEdit* e = &edit();
    // textChanged also comes for text set by the script; textEdited comes only for the user's
    // edits.
    QObject::connect(e, &QLineEdit::textChanged, e, [this] { fireFromSignal(*this, "OnChangeTracking"); });
    QObject::connect(e, &QLineEdit::textEdited, e, [this] { fireFromSignal(*this, "OnTyping"); });
    // editingFinished comes on Return or when the edit loses focus; finished drops it when the
    // text is unchanged.
    QObject::connect(e, &QLineEdit::editingFinished, e, [this] { finished(); });
    applyText();
}

TCustomEdit::~TCustomEdit() = default;

QLineEdit& TCustomEdit::edit() const {
    return *static_cast<QLineEdit*>(widget());
}

void TCustomEdit::applyText() {
    TTextControl::applyText();
    // The alignment is applied after the base class has applied its text settings.
    edit().setAlignment(qtAlignment());
}

QString TCustomEdit::Text() const {
    return edit().text();
}

void TCustomEdit::SetText(const QString& text) {
    edit().setText(text);
    // Calling finished here fires OnChange once for a new text and records it, so a later Enter
    // without edits stays silent.
    finished();
}

void TCustomEdit::finished() {
    const QString now = edit().text();
    // reported_ starts empty. For example, after the user types "abc" and presses Enter, OnChange
    // fires and "abc" is recorded; pressing Enter again fires nothing.
    if (now == reported_)
        return;
    reported_ = now;
    fireFromSignal(*this, "OnChange");
}

bool TCustomEdit::ReadOnly() const {
    return edit().isReadOnly();
}

void TCustomEdit::SetReadOnly(bool readOnly) {
    edit().setReadOnly(readOnly);
}

bool TCustomEdit::Password() const {
    return edit().echoMode() == QLineEdit::Password;
}

void TCustomEdit::SetPassword(bool password) {
    edit().setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

int TCustomEdit::MaxLength() const {
    // Qt's "no limit" is 32767; scripts see 0.
    return edit().maxLength() == 32767 ? 0 : edit().maxLength();
}

void TCustomEdit::SetMaxLength(int length) {
    // Zero or negative sets Qt's limit, which MaxLength reads back as 0; setting 32767 itself also
    // reads back as 0.
    edit().setMaxLength(length <= 0 ? 32767 : length);
}

int TCustomEdit::CaretPosition() const {
    return edit().cursorPosition();
}

void TCustomEdit::SetCaretPosition(int position) {
    // For the text "abc", 10 becomes 3 and -2 becomes 0.
    edit().setCursorPosition(std::clamp(position, 0, static_cast<int>(edit().text().size())));
}

int TCustomEdit::SelStart() const {
    // With no selection, the start is the caret.
    return edit().hasSelectedText() ? edit().selectionStart() : edit().cursorPosition();
}

void TCustomEdit::SetSelStart(int start) {
    // Deselecting first leaves an empty selection at the new caret.
    edit().deselect();
    SetCaretPosition(start);
}

int TCustomEdit::SelLength() const {
    return edit().hasSelectedText() ? edit().selectionLength() : 0;
}

void TCustomEdit::SetSelLength(int length) {
    const int start = SelStart();
    const int size = static_cast<int>(edit().text().size());
    // The length is clamped to what is left after the start. For example, with a text of 5, a
    // start of 3 and a length of 10, 2 characters are selected; a negative length selects none.
    edit().setSelection(start, std::clamp(length, 0, std::max(0, size - start)));
}

QString TCustomEdit::SelText() const {
    return edit().selectedText();
}

void TCustomEdit::SetFilterChar(const QString& filter) {
    filter_ = filter;
    if (filter.isEmpty()) {
        edit().setValidator(nullptr);
        return;
    }
    // The edit owns its validator.
    edit().setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[") + QRegularExpression::escape(filter) + QStringLiteral("]*")),
        &edit()));
}

float TCustomEdit::GetCharX(int a) const {
    // A negative a measures nothing, giving 0; an a past the end measures the whole text.
    const QString text = edit().text().left(std::max(0, a));
    return static_cast<float>(edit().fontMetrics().horizontalAdvance(text));
}

RectF TCustomEdit::ContentRect() const {
    const QRect r = edit().contentsRect();
    // QRect's right and bottom are the last pixels, so 1 is added to give edges one past them.
    return RectF{static_cast<float>(r.left()), static_cast<float>(r.top()), static_cast<float>(r.right() + 1),
                 static_cast<float>(r.bottom() + 1)};
}

} // namespace mb
