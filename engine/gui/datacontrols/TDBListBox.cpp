/*
 * Binds a list widget to a field. ItemsWatch pushes the Items lines into the widget, select puts
 * the current row on the field's text, and a row change by the user writes that item's text
 * through userChange.
 */
#include "engine/gui/datacontrols/TDBListBox.h"

#include "engine/gui/datacontrols/ItemsWatch.h"
#include "engine/modules/core/TStringList.h"
#include "engine/modules/data/TField.h"

#include <QListWidget>

namespace mb {

TDBListBox::TDBListBox() : DataControl(new QListWidget) {
    items_ = std::make_unique<ItemsWatch>([this](const QStringList& lines) {
        // Refilling clears the list and its current row, so it runs inside quietly and the row is
        // then put back on the field's value.
        quietly([&] {
            list().clear();
            list().addItems(lines);
            select();
        });
    });
    QObject::connect(&list(), &QListWidget::currentRowChanged, [this](int row) {
        // Row -1 comes from clearing the list or its selection, and writes nothing.
        if (showing() || row < 0)
            return;
        const QString text = list().item(row)->text();
        // After a write that userChange accepts, show redraws from the field, so the text as
        // stored decides the row.
        if (userChange([&](TField& f) { f.SetAsString(text); }))
            show();
    });
    show();
}

TDBListBox::~TDBListBox() = default;

QListWidget& TDBListBox::list() const {
    return *static_cast<QListWidget*>(widget());
}

TStrings& TDBListBox::Items() const {
    return items_->items();
}

void TDBListBox::refresh() {
    items_->sync();
    select();
}

void TDBListBox::select() {
    TField* f = field();
    int row = -1;
    if (f != nullptr) {
        const QString text = f->AsString();
        // The first match wins and case is ignored: with items "Red" and "RED", field text "red"
        // selects row 0.
        for (int i = 0; i < list().count() && row < 0; ++i)
            if (list().item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
                row = i;
    }
    list().setCurrentRow(row);
    if (row < 0)
        list().clearSelection();
}

} // namespace mb
