#include "engine/gui/extended/TTabItem.h"

#include "engine/gui/extended/TTabControl.h"

#include <QWidget>

namespace mb {

TTabItem::TTabItem() = default;

void TTabItem::SetText(const QString& text) {
    text_ = text;
    if (auto* tabs = dynamic_cast<TTabControl*>(Parent()))
        tabs->captionChanged(*this);
}

void TTabItem::ParentChanged() {
    TTextControl::ParentChanged();
    // In a tab control the page fills the tab widget's page area.
    QWidget* page = widget();
    if (dynamic_cast<TTabControl*>(Parent()) != nullptr && page != nullptr && page->parentWidget() != nullptr)
        page->setGeometry(page->parentWidget()->rect());
}

} // namespace mb
