#include "runner/window/LogViewDelegate.h"

#include "runner/window/LogTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace mb {

namespace {
constexpr int kHighFrom = 50; // percentages from here on use the bright bar
}

QColor LogViewDelegate::barColor(int percent) {
    return percent >= kHighFrom ? QColor(0x6E, 0xB2, 0x8D) : Qt::black;
}

void LogViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    if (index.column() != LogTableModel::colProgress) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const int percent = index.data(LogTableModel::ValueRole).toInt();
    if (percent <= 0)
        return;
    const QRect area = option.rect.adjusted(2, 2, -2, -2);
    const QRect bar(area.left(), area.top(), area.width() * percent / 100, area.height());
    const QColor color = barColor(percent);
    const QString number = QString::number(percent);
    painter->save();
    painter->fillRect(bar, color);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(area.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, number);
    // The number stays readable where it crosses a dark bar.
    if (color.lightness() < 128) {
        painter->setClipRect(bar);
        painter->setPen(Qt::white);
        painter->drawText(area.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, number);
    }
    painter->restore();
}

bool LogViewDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || index.column() != LogTableModel::colText)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (sizeHint(option, index).width() > option.rect.width()) {
        QToolTip::showText(event->globalPos(), text, view);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return false;
}

} // namespace mb
