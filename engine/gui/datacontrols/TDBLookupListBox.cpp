/*
 * Shows the lookup rows in a list widget. Every change of the current row, not only a click, goes
 * to choose, which ignores it while showing() holds.
 */
#include "engine/gui/datacontrols/TDBLookupListBox.h"

#include <QListWidget>

namespace mb {

TDBLookupListBox::TDBLookupListBox() : TDBLookupControl(new QListWidget) {
    QObject::connect(&list(), &QListWidget::currentRowChanged, [this](int row) { choose(row); });
    show();
}

QListWidget& TDBLookupListBox::list() const {
    return *static_cast<QListWidget*>(widget());
}

QString TDBLookupListBox::SelectedItem() const {
    const QListWidgetItem* item = list().currentRow() >= 0 ? list().item(list().currentRow()) : nullptr;
    return item != nullptr ? item->text() : QString();
}

void TDBLookupListBox::showRows(const QStringList& texts, int selected) {
    list().clear();
    list().addItems(texts);
    list().setCurrentRow(selected);
    // Row -1 then also has no selected item, so nothing shows as chosen.
    if (selected < 0)
        list().clearSelection();
}

} // namespace mb
