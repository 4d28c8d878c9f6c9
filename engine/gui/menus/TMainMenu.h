#pragma once

#include "engine/gui/framework/FmxQtObject.h"

class QMenuBar;

namespace mb {

// The main menu of a form: a QMenuBar with the child items, shown in the
// window of its parent.
class TMainMenu : public FmxQtObject {
public:
    TMainMenu();
    ~TMainMenu() override;
    QMenuBar& bar() const { return *bar_; }

protected:
    void ParentChanged() override;
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;

private:
    QMenuBar* bar_;
    FmxQtObject* shownIn_ = nullptr;
};

} // namespace mb
