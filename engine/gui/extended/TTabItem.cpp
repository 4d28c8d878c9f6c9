#include "engine/gui/extended/TTabItem.h"

#include "engine/gui/extended/TTabControl.h"

namespace mb {

TTabItem::TTabItem() = default;

void TTabItem::SetText(const QString& text) {
    text_ = text;
    if (auto* tabs = dynamic_cast<TTabControl*>(Parent()))
        tabs->captionChanged(*this);
}

} // namespace mb
