#pragma once

#include <QWidget>

namespace mb {

class TBitmap;

// A widget that shows a script's bitmap: scaled to fit inside it with its
// proportions kept, or at its own size (for a scroll area). It repaints
// whenever the bitmap changes.
class BitmapView : public QWidget {
public:
    enum class Fit { Inside, OwnSize };
    explicit BitmapView(Fit fit);
    ~BitmapView() override;
    // The bitmap to show (nullptr: none); the view follows its changes.
    void setBitmap(TBitmap* bitmap);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBitmap* bitmap_ = nullptr;
    Fit fit_;
};

} // namespace mb
