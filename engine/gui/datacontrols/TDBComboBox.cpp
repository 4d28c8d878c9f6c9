/*
 * Binds an editable combo box to a field. An ItemsWatch mirrors Items into the drop-down, a chosen
 * item is written at once through userChange, and typed text waits until editing finishes while
 * pending() holds, when commit() writes it. select() matches the field's text to an item and
 * always puts that text in the edit line.
 */
#include "engine/gui/datacontrols/TDBComboBox.h"

#include "engine/gui/datacontrols/ItemsWatch.h"
#include "engine/modules/core/TStringList.h"
#include "engine/modules/data/TField.h"

#include <QComboBox>
#include <QLineEdit>

namespace mb {

TDBComboBox::TDBComboBox() : DataControl(new QComboBox) {
    combo().setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the drop-down items.
    combo().setInsertPolicy(QComboBox::NoInsert);
    items_ = std::make_unique<ItemsWatch>([this](const QStringList& lines) {
        // select() runs after the rebuild so that the field's text is chosen and shown again over
        // the new items.
        quietly([&] {
            combo().clear();
            combo().addItems(lines);
            select();
        });
    });
    QObject::connect(&combo(), &QComboBox::activated, [this](int index) {
        const QString text = combo().itemText(index);
        userChange([&](TField& f) { f.SetAsString(text); });
    });
    // Typing calls userChange with no writer; the text itself is written later by commit.
    QObject::connect(combo().lineEdit(), &QLineEdit::textEdited, [this] { userChange({}); });
    QObject::connect(combo().lineEdit(), &QLineEdit::editingFinished, [this] {
        if (pending())
            guarded([this] { commit(); });
    });
    show();
}

TDBComboBox::~TDBComboBox() = default;

QComboBox& TDBComboBox::combo() const {
    return *static_cast<QComboBox*>(widget());
}

TStrings& TDBComboBox::Items() const {
    return items_->items();
}

QString TDBComboBox::Text() const {
    return combo().currentText();
}

void TDBComboBox::refresh() {
    items_->sync();
    select();
    applyReadOnly();
}

void TDBComboBox::select() {
    TField* f = field();
    const QString text = f != nullptr ? f->AsString() : QString();
    // MatchFixedString ignores case. When nothing matches, the index becomes -1, and setEditText
    // still shows the field's own text.
    combo().setCurrentIndex(combo().findText(text, Qt::MatchFixedString));
    combo().setEditText(text);
}

void TDBComboBox::commit() {
    // The pending flag is cleared before the write; without a field the typed text is dropped.
    setPending(false);
    if (TField* f = field())
        f->SetAsString(combo().currentText());
}

void TDBComboBox::applyReadOnly() {
    const TField* f = field();
    const bool readOnly = ReadOnly() || (f != nullptr && f->ReadOnly);
    // Only the line edit is made read-only; the drop-down list is not disabled here.
    combo().lineEdit()->setReadOnly(readOnly);
}

} // namespace mb
