/*
 * Keeps one widget in step with one field through the link: the link's first callback redraws the
 * widget from the record, and its second commits a change that still waits in the widget. A user's
 * action goes through userChange or guarded, which count nested reactions in reacting_, turn any
 * exception into the pending script error and redraw the record. ownChange_ suppresses the redraw
 * that the control's own write would set off, and showing_ marks widget changes made by the
 * program.
 */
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
    // Freed by a handler that the user's action ran: the widget is still
    // busy with that action, and goes when it is done.
    if (reacting_ > 0) {
        widget_->hide();
        widget_.release()->deleteLater();
    } else {
        widget_.reset();
    }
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

bool DataControl::guarded(const std::function<void()>& body) {
    // Copied before the body runs: a handler that deletes the control destroys alive_ with it, the
    // copy expires, and no member may be touched afterwards.
    const std::weak_ptr<bool> alive = alive_;
    ++reacting_;
    try {
        body();
    } catch (...) {
        keepPendingScriptError(std::current_exception());
        if (!alive.expired()) {
            ownChange_ = false;
            try {
                show();
            } catch (...) {
                keepPendingScriptError(std::current_exception());
            }
        }
    }
    // The destructor then saw reacting_ above zero and left the widget to deleteLater.
    if (alive.expired())
        return false;
    --reacting_;
    return true;
}

bool DataControl::userChange(const std::function<void(TField&)>& write) {
    const std::weak_ptr<bool> alive = alive_;
    return guarded([&] {
        ownChange_ = true;
        const bool editing = link_.edit(readOnly_);
        if (alive.expired())
            return;
        TField* f = field();
        if (!editing || f == nullptr) {
            ownChange_ = false;
            show();
            return;
        }
        if (write) {
            write(*f);
            if (alive.expired())
                return;
            pending_ = false;
        } else {
            pending_ = true;
        }
        ownChange_ = false;
    });
}

} // namespace mb
