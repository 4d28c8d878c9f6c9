/*
 * Builds an expander on a widget that lays out a 25-pixel header button across the top and the
 * content widget below it on every resize. The header's clicks toggle SetIsExpanded. That call
 * swaps the arrow, shows or hides the content, and resizes the control to the header alone or back
 * to its remembered height.
 */
#include "engine/gui/forms/TExpander.h"

#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace mb {

namespace {

// The header's height, shared by the layout and by the collapsed size.
constexpr int kHeader = 25;

// Header across the top, content below it.
class ExpanderWidget : public QWidget {
public:
    QToolButton* header = nullptr;
    QWidget* content = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        header->setGeometry(0, 0, width(), kHeader);
        // When the widget is lower than the header, the content gets a height of 0.
        content->setGeometry(0, kHeader, width(), std::max(0, height() - kHeader));
    }
};

} // namespace

TExpander::TExpander() : TTextControl(new ExpanderWidget) {
    auto* w = static_cast<ExpanderWidget*>(widget());
    header_ = new QToolButton(w);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setAutoRaise(true);
    content_ = new QWidget(w);
    w->header = header_;
    w->content = content_;
    watchResize(*content_);
    // Every click flips the state; the header arrow is the only indicator besides the content.
    QObject::connect(header_, &QToolButton::clicked, header_, [this] { SetIsExpanded(!expanded_); });
    setDefaultSize(200, 150);
    applyText();
}

QString TExpander::Text() const {
    return header_->text();
}

void TExpander::SetText(const QString& text) {
    header_->setText(text);
}

void TExpander::SetIsExpanded(bool expanded) {
    // The early return keeps a second collapse from overwriting the remembered height with the
    // header's 25.
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded);
    const RectF b = BoundsRect();
    if (!expanded) {
        // Remembered before shrinking. For example, 150 high collapses to 25, and expanding
        // restores 150.
        expandedHeight_ = Height();
        SetBounds(b.Left, b.Top, Width(), kHeader);
    } else {
        // The max keeps an expanded control at least as high as its header, even if the remembered
        // height is smaller.
        SetBounds(b.Left, b.Top, Width(), std::max<float>(expandedHeight_, kHeader));
    }
}

} // namespace mb
