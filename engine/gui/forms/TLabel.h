#pragma once

#include "engine/gui/framework/TControl.h"

class QLabel;

namespace mb {

// A label: a QLabel showing the text in the control's font and alignment.
class TLabel : public TTextControl {
public:
    TLabel();
    QLabel& label() const;
    QString Text() const override;
    void SetText(const QString& text) override;

protected:
    void applyText() override;
};

// A label that draws a path; shown as an empty area.
class TPathLabel : public TStyledControl {
public:
    TPathLabel() { setDefaultSize(120, 30); }
};

} // namespace mb
