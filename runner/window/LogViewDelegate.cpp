#include "runner/window/LogViewDelegate.h"

#include "runner/window/LogTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace mb {

namespace {

const QChar kEllipsis(0x2026);

// How many characters can fill width pixels: none is narrower than the
// narrowest of the common ones (marks that take no room end the text early,
// behind its "…").
qsizetype shownLimit(const QFontMetrics& metrics, int width) {
    int narrowest = metrics.horizontalAdvance(QLatin1Char(' '));
    for (const QChar c : QStringLiteral(".,:;'|!iljI1"))
        narrowest = std::min(narrowest, metrics.horizontalAdvance(c));
    return std::max(width, 0) / std::max(narrowest, 1) + 8;
}

} // namespace

QColor LogViewDelegate::barColor() {
    return QColor(0x6E, 0xB2, 0x8D);
}

QString LogViewDelegate::cut(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype end = std::max<qsizetype>(limit, 0);
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + kEllipsis;
}

QString LogViewDelegate::cutToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    return cut(text, shownLimit(metrics, width));
}

QString LogViewDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    if (value.typeId() != QMetaType::QString)
        return QStyledItemDelegate::displayText(value, locale);
    // As the base does, a line break ends the first line of the cell; but
    // only in what can show, not in the whole text.
    QString text = cut(value.toString(), kShownChars);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QStyleOptionViewItem LogViewDelegate::textOption(const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text = cutToWidth(opt.text, opt.fontMetrics, opt.rect.width());
    return opt;
}

void LogViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    switch (index.column()) {
    case LogTableModel::colText: {
        const QStyleOptionViewItem opt = textOption(option, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        break;
    }
    case LogTableModel::colProgress:
        paintProgress(painter, option, index);
        break;
    default:
        QStyledItemDelegate::paint(painter, option, index);
        break;
    }
}

void LogViewDelegate::paintProgress(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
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
    // A text longer than any cell shows does not fit; a shorter one is measured.
    bool fits = text.size() <= shownLimit(option.fontMetrics, option.rect.width());
    if (fits) {
        const QSize size = sizeHint(option, index);
        fits = size.width() <= option.rect.width() && size.height() <= option.rect.height();
    }
    if (fits) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Wrapped to the hint's width, at most kHintChars of the text.
    QToolTip::showText(event->globalPos(),
                       Qt::convertFromPlainText(cut(text, kHintChars), Qt::WhiteSpaceNormal), view);
    return true;
}

} // namespace mb
