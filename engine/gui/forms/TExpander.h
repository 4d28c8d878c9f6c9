#pragma once

#include "engine/gui/framework/TControl.h"

class QToolButton;

namespace mb {

// An expander: a header with an arrow and the text, and below it the area
// that holds the children, shown while IsExpanded. Collapsed, the expander
// is as high as its header.
class TExpander : public TTextControl {
public:
    TExpander();
    QString Text() const override;
    void SetText(const QString& text) override;
    bool IsExpanded() const { return expanded_; }
    void SetIsExpanded(bool expanded);
    QWidget* childContainer() const override { return content_; }

private:
    QToolButton* header_;
    QWidget* content_;
    bool expanded_ = true;
    float expandedHeight_ = 0;
};

} // namespace mb
