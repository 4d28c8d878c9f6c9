#include "engine/gui/datacontrols/TDBLookupComboBox.h"

#include <QComboBox>

namespace mb {

// Shows the lookup rows in a combo box; activated, which fires on the user's pick, passes the row
// to choose.
TDBLookupComboBox::TDBLookupComboBox() : TDBLookupControl(new QComboBox) {
    QObject::connect(&combo(), &QComboBox::activated, [this](int row) { choose(row); });
    show();
}

QComboBox& TDBLookupComboBox::combo() const {
    return *static_cast<QComboBox*>(widget());
}

QString TDBLookupComboBox::Text() const {
    return combo().currentText();
}

void TDBLookupComboBox::showRows(const QStringList& texts, int selected) {
    combo().clear();
    combo().addItems(texts);
    // With selected -1 there is no current item, so Text gives an empty string.
    combo().setCurrentIndex(selected);
}

} // namespace mb
