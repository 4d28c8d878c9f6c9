#pragma once

#include <QStyledItemDelegate>

namespace mb {

// Paints the log view's progress cells as a solid bar with the number, and
// shows a text cell's whole text as a hint when it does not fit.
class LogViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The bar's colour for a percentage.
    static QColor barColor(int percent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace mb
