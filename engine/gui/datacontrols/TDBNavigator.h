#pragma once

#include "engine/gui/datacontrols/DataControl.h"

#include <array>

class QPushButton;

namespace mb {

// A row of buttons that move and edit the data source's data set: first,
// prior, next, last, insert, delete (after the user confirms), edit, post,
// cancel and refresh (which shows the data set anew). VisibleButtons holds
// a bit per button, in that order; a button that cannot act now is
// disabled.
class TDBNavigator : public DataControl {
public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    static constexpr int kButtons = nbRefresh + 1;
    static constexpr int kAllButtons = (1 << kButtons) - 1;

    TDBNavigator();
    QPushButton& button(Button b) const { return *buttons_[static_cast<std::size_t>(b)]; }

    int VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(int bits);
    // What pressing the button does.
    void BtnClick(Button b);

protected:
    void refresh() override;

private:
    std::array<QPushButton*, kButtons> buttons_{};
    int visibleButtons_ = kAllButtons;
};

} // namespace mb
