#pragma once

#include "engine/gui/datacontrols/DataControl.h"

#include <memory>

class QButtonGroup;
class QGroupBox;

namespace mb {

class ItemsWatch;
class TLiveStrings;
class TStrings;

// A radio button per line of Items over a field. Button i stands for
// Values[i] (Items[i] where Values has no line i): the button of the
// field's text is on, none when no button stands for it; pressing a button
// writes what it stands for.
class TDBRadioGroup : public DataControl {
public:
    TDBRadioGroup();
    ~TDBRadioGroup() override;
    QGroupBox& group() const;
    QButtonGroup& buttons() const { return *buttons_; }

    TStrings& Items() const;
    TStrings& Values() const;
    // The button that is on, -1 for none.
    int ItemIndex() const;
    // The field's text.
    QString Value() const;

protected:
    void refresh() override;
    void applyReadOnly() override;

private:
    void rebuild(const QStringList& lines);
    void select();
    QString valueOf(int index) const;

    std::unique_ptr<ItemsWatch> items_;
    QButtonGroup* buttons_;
    std::unique_ptr<TLiveStrings> values_;
};

} // namespace mb
