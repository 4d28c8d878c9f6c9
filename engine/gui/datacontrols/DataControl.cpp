#include "engine/gui/datacontrols/DataControl.h"

#include "engine/modules/data/TField.h"
#include "engine/runtime/PendingError.h"

#include <QWidget>

namespace mb {

DataControl::DataControl(QWidget* widget)
    : widget_(widget), link_([this] { show(); },
                             [this] {
                                 if (pending_)
                                     commit();
                             }) {}

DataControl::~DataControl() {
    DestroyComponents();
    // The widgets' signals reach this object, which is half gone by now.
    widget_->blockSignals(true);
    for (QObject* child : widget_->findChildren<QObject*>())
        child->blockSignals(true);
    widget_.reset();
}

void DataControl::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    applyReadOnly();
}

void DataControl::show() {
    if (ownChange_)
        return;
    pending_ = false;
    quietly([this] { refresh(); });
}

void DataControl::quietly(const std::function<void()>& body) {
    const bool was = showing_;
    showing_ = true;
    try {
        body();
    } catch (...) {
        showing_ = was;
        throw;
    }
    showing_ = was;
}

void DataControl::guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        keepPendingScriptError(std::current_exception());
        ownChange_ = false;
        show();
    }
}

void DataControl::userChange(const std::function<void(TField&)>& write) {
    guarded([&] {
        ownChange_ = true;
        const bool editing = link_.edit(readOnly_);
        TField* f = field();
        if (!editing || f == nullptr) {
            ownChange_ = false;
            show();
            return;
        }
        if (write) {
            write(*f);
            pending_ = false;
        } else {
            pending_ = true;
        }
        ownChange_ = false;
    });
}

} // namespace mb
