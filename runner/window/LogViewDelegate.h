#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

namespace mb {

// Paints the log view's progress cells as the style's progress bar with the
// number, and shows a text cell's text as a hint when it does not fit.
//
// A row's text may be millions of characters long. What is drawn, measured
// or hinted is cut first, to what the cell (or the hint) can show, and
// marked with "…" where it was cut, so that a row costs the same however
// much of its text lies beyond the cell; the model keeps every character
// (copying a row gives it whole).
class LogViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour the bar fills with.
    static QColor barColor();
    // At most this many characters of a text are laid out for a cell: more
    // than the widest screen shows.
    static constexpr qsizetype kShownChars = 4096;
    // At most this many characters of a text show in its hint.
    static constexpr qsizetype kHintChars = 2000;
    // The start of text that can fill width pixels in that font (a character
    // is at least as wide as the narrowest of the font's common ones), "…"
    // after it where it was cut; a text that short stays as it is.
    static QString cutToWidth(const QString& text, const QFontMetrics& metrics, int width);
    // The start of text, at most limit characters, "…" after it where it was
    // cut; a character pair of UTF-16 is never split.
    static QString cut(const QString& text, qsizetype limit);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintProgress(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The text cell's option as it is drawn: its text cut to the cell.
    QStyleOptionViewItem textOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace mb
