#pragma once

#include <QStyledItemDelegate>

namespace mb {

// Paints the log view's progress cells as the style's progress bar with the
// number, and shows a text cell's whole text as a hint when it does not fit.
class LogViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour the bar fills with.
    static QColor barColor();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace mb
