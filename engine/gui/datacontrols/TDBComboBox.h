#pragma once

#include "engine/gui/datacontrols/DataControl.h"

#include <memory>

class QComboBox;

namespace mb {

class ItemsWatch;
class TStrings;

// An editable combo box over a field: it shows the field's text and offers
// Items; a chosen item is written at once, a typed text when the user
// leaves the box or presses Enter, and before the record is posted.
class TDBComboBox : public DataControl {
public:
    TDBComboBox();
    ~TDBComboBox() override;
    QComboBox& combo() const;

    TStrings& Items() const;
    QString Text() const;

protected:
    void refresh() override;
    void commit() override;
    void applyReadOnly() override;

private:
    void select();
    std::unique_ptr<ItemsWatch> items_;
};

} // namespace mb
