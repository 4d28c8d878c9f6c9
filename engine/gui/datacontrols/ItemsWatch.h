#pragma once

#include <QStringList>

#include <functional>
#include <memory>

namespace mb {

class TLiveStrings;
class TStrings;

// The Items list of a control that shows a list of texts (a combo box, a
// list box, a radio group): every change a script makes to the lines shows
// at once.
class ItemsWatch {
public:
    // show puts the lines into the widget.
    explicit ItemsWatch(std::function<void(const QStringList&)> show);
    ~ItemsWatch();
    ItemsWatch(const ItemsWatch&) = delete;
    ItemsWatch& operator=(const ItemsWatch&) = delete;

    TStrings& items() const;
    // Shows the lines when they differ from what shows; true when it did.
    bool sync();

private:
    std::unique_ptr<TLiveStrings> items_;
    std::function<void(const QStringList&)> show_;
    QStringList shown_;
};

} // namespace mb
