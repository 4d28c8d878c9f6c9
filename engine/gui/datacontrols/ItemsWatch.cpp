#include "engine/gui/datacontrols/ItemsWatch.h"

#include "engine/modules/core/TStringList.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace mb {

ItemsWatch::ItemsWatch(QWidget& widget, std::function<void(const QStringList&)> show)
    : QObject(&widget), items_(std::make_unique<TStringList>()), show_(std::move(show)) {
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>())
        child->installEventFilter(this);
}

ItemsWatch::~ItemsWatch() = default;

bool ItemsWatch::sync() {
    QStringList lines = items_->lines();
    if (lines == shown_)
        return false;
    shown_ = std::move(lines);
    show_(shown_);
    return true;
}

bool ItemsWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::FocusIn:
        sync();
        break;
    case QEvent::Paint:
        // Not while painting: the widget's items change after.
        if (!queued_ && items_->lines() != shown_) {
            queued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    queued_ = false;
                    sync();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mb
