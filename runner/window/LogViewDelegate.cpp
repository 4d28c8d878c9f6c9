#include "runner/window/LogViewDelegate.h"

#include "runner/window/LogTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QToolTip>

namespace mb {

QColor LogViewDelegate::barColor() {
    return QColor(0x6E, 0xB2, 0x8D);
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
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const int percent = index.data(LogTableModel::ValueRole).toInt();
    if (percent <= 0)
        return;
    QStyleOptionProgressBar bar;
    if (opt.widget)
        bar.initFrom(opt.widget);
    bar.rect = option.rect.adjusted(2, 2, -2, -2);
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = percent;
    bar.text = QString::number(percent);
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // The cell sits on the log's own light background, whatever the desktop's palette.
    bar.palette = option.palette;
    bar.palette.setColor(QPalette::Highlight, barColor());
    bar.palette.setColor(QPalette::HighlightedText, option.palette.color(QPalette::Text));
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, opt.widget);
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
