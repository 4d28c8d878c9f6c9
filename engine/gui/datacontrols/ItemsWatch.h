#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace mb {

class TStringList;

// The Items list of a control that shows a list of texts (a combo box, a
// list box, a radio group). Scripts change the list as they like; the
// control shows its lines anew when they differ from what it shows: when it
// shows the record, before the user reaches it (the widget shows, is
// pressed, typed at or focused) and when it paints.
class ItemsWatch : public QObject {
public:
    // show puts the lines into the widget.
    ItemsWatch(QWidget& widget, std::function<void(const QStringList&)> show);
    ~ItemsWatch() override;

    TStringList& items() const { return *items_; }
    // Shows the lines when they changed; true when it did.
    bool sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TStringList> items_;
    std::function<void(const QStringList&)> show_;
    QStringList shown_;
    bool queued_ = false;
};

} // namespace mb
