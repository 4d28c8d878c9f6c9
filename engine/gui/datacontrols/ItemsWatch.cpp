/*
 * Keeps a live string list and mirrors it into a widget. Each line change calls sync, which hands
 * the lines to show only when they differ from the last copy shown.
 */
#include "engine/gui/datacontrols/ItemsWatch.h"

#include "engine/gui/forms/TLiveStrings.h"

namespace mb {

ItemsWatch::ItemsWatch(std::function<void(const QStringList&)> show)
    : items_(std::make_unique<TLiveStrings>([this](TStrings::LineChange, int) { sync(); })),
      show_(std::move(show)) {}

ItemsWatch::~ItemsWatch() = default;

TStrings& ItemsWatch::items() const {
    return *items_;
}

bool ItemsWatch::sync() {
    QStringList lines = items_->lines();
    // Equal lines skip show_, so repeated syncs don't rebuild the widget.
    if (lines == shown_)
        return false;
    shown_ = std::move(lines);
    show_(shown_);
    return true;
}

} // namespace mb
