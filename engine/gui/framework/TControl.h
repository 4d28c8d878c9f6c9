#pragma once

#include "engine/gui/framework/FmxQtObject.h"

#include <memory>

class QWidget;

namespace mb {

class WidgetEvents;

// A framework object whose Qt object is a widget: the base of the controls.
// Its widget's mouse, key, wheel, focus, paint, resize, drag and window
// events reach the control's events (WidgetEvents).
class TControl : public FmxQtObject {
public:
    // A control over the widget it takes (a plain widget when none is given).
    explicit TControl(QWidget* widget = nullptr);
    ~TControl() override;

    bool IsControl() const override { return true; }
    int TabOrder() const override { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }

    // What paint handlers receive as the canvas (the graphics module supplies it).
    virtual ScriptObject* paintCanvas() { return nullptr; }
    // A control whose widget clicks on its own (a button) reports OnClick
    // from that, not from the mouse.
    virtual bool clicksOnItsOwn() const { return false; }

protected:
    void eventAssigned(const QString& name) override;

private:
    std::unique_ptr<WidgetEvents> widgetEvents_;
    int tabOrder_ = 0;
};

class TStyledControl : public TControl {
public:
    using TControl::TControl;
};

// A control with a text. Descendants whose widget shows the text override
// the two; this one keeps it.
class TTextControl : public TStyledControl {
public:
    using TStyledControl::TStyledControl;
    virtual QString Text() const { return text_; }
    virtual void SetText(const QString& text) { text_ = text; }

private:
    QString text_;
};

// The descriptions of the three; the forms module registers them and adds
// their members. TControl publishes the events every control has.
const HostClass& controlClass();
const HostClass& styledControlClass();
const HostClass& textControlClass();

} // namespace mb
