#pragma once

#include "engine/gui/framework/TControl.h"

namespace mb {

// A page of a tab control: its Text is the tab's caption, its widget the
// page that holds its children. Outside a tab control it is a plain panel.
class TTabItem : public TTextControl {
public:
    TTabItem();

    QString Text() const override { return text_; }
    void SetText(const QString& text) override;

protected:
    void ParentChanged() override;

private:
    QString text_;
};

} // namespace mb
