#pragma once

#include "engine/gui/datacontrols/DataControl.h"

#include <memory>

class QListWidget;

namespace mb {

class ItemsWatch;
class TStrings;

// A list of Items over a field: the item equal to the field's text (without
// regard to case) is selected; selecting one writes its text.
class TDBListBox : public DataControl {
public:
    TDBListBox();
    ~TDBListBox() override;
    QListWidget& list() const;

    TStrings& Items() const;

protected:
    void refresh() override;

private:
    void select();
    std::unique_ptr<ItemsWatch> items_;
};

} // namespace mb
