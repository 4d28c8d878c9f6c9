#pragma once

#include "engine/gui/framework/TControl.h"

class QLabel;

namespace mb {

// A labelled area that takes files dropped on it: a drag that carries local
// files is accepted, and the control's OnDragDrop receives their names in
// the drag object's Files.
class TDropTarget : public TTextControl {
public:
    TDropTarget();

    QString Text() const override;
    void SetText(const QString& text) override;

private:
    QLabel* label() const;
};

} // namespace mb
