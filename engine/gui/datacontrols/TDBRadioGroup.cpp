/*
 * Builds a radio button per Items line through ItemsWatch and turns on the one whose value equals
 * the field's text. A button's value comes from Values, or from Items where Values has no such
 * line. A change to Values only reselects, while a change to Items rebuilds the buttons and then
 * reselects, both inside quietly. A click writes the button's value through userChange and
 * redraws.
 */
#include "engine/gui/datacontrols/TDBRadioGroup.h"

#include "engine/gui/datacontrols/ItemsWatch.h"
#include "engine/gui/forms/TLiveStrings.h"
#include "engine/modules/data/TField.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mb {

// buttons_ has the group box as its QObject parent, so Qt deletes it with the widget. items_ is
// created in the body, after the layout exists.
TDBRadioGroup::TDBRadioGroup()
    : DataControl(new QGroupBox), buttons_(new QButtonGroup(&group())),
      values_(std::make_unique<TLiveStrings>(
          [this](TStrings::LineChange, int) { quietly([this] { select(); }); })) {
    // The layout installs itself on the group box; rebuild adds its buttons through
    // group().layout().
    new QVBoxLayout(&group());
    items_ = std::make_unique<ItemsWatch>([this](const QStringList& lines) {
        quietly([&] {
            rebuild(lines);
            select();
        });
    });
    QObject::connect(buttons_, &QButtonGroup::idClicked, [this](int id) {
        if (showing())
            return;
        const QString value = valueOf(id);
        if (userChange([&](TField& f) { f.SetAsString(value); }))
            show();
    });
    show();
}

TDBRadioGroup::~TDBRadioGroup() = default;

QGroupBox& TDBRadioGroup::group() const {
    return *static_cast<QGroupBox*>(widget());
}

TStrings& TDBRadioGroup::Items() const {
    return items_->items();
}

TStrings& TDBRadioGroup::Values() const {
    return *values_;
}

int TDBRadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

QString TDBRadioGroup::Value() const {
    TField* f = field();
    return f != nullptr ? f->AsString() : QString();
}

QString TDBRadioGroup::valueOf(int index) const {
    // For example, Items "Yes", "No", "Maybe" with Values "Y", "N" give buttons that stand for Y,
    // N and Maybe.
    if (index < values_->Count())
        return values_->Strings(index);
    return index < Items().Count() ? Items().Strings(index) : QString();
}

void TDBRadioGroup::rebuild(const QStringList& lines) {
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    // Each new button's id is its line index, which valueOf and select rely on.
    for (int i = 0; i < lines.size(); ++i) {
        auto* button = new QRadioButton(lines[i], &group());
        group().layout()->addWidget(button);
        buttons_->addButton(button, i);
    }
    // New buttons start enabled, so the read-only state is applied again.
    applyReadOnly();
}

void TDBRadioGroup::refresh() {
    items_->sync();
    select();
}

void TDBRadioGroup::select() {
    const QString value = Value();
    int on = -1;
    // Without a field no button is on. Otherwise the first button whose value matches wins, and
    // case counts.
    if (field() != nullptr)
        for (int i = 0; i < buttons_->buttons().size() && on < 0; ++i)
            if (valueOf(i) == value)
                on = i;
    // An exclusive group cannot clear its last button.
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons())
        b->setChecked(buttons_->id(b) == on);
    buttons_->setExclusive(true);
}

void TDBRadioGroup::applyReadOnly() {
    const TField* f = field();
    const bool readOnly = ReadOnly() || (f != nullptr && f->ReadOnly);
    // Read-only disables the buttons, so a click cannot write.
    for (QAbstractButton* b : buttons_->buttons())
        b->setEnabled(!readOnly);
}

} // namespace mb
