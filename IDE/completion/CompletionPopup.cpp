/*
 * Shows and steers the member completion pop-up. setItems fills a list with declaration texts and
 * keeps, row for row, the text each row inserts. setFilter hides the rows whose insert does not
 * start with the typed text. fitHeight sizes the window from the rows shown, and contentWidth
 * sizes it from all items. showAt sizes and places the window and records whether it went above
 * its line, which fitHeight later uses to keep the bottom edge fixed. DeclarationDelegate paints
 * each row in three parts, split by splitDeclaration, the same split declarationWidth measures.
 */
#include "IDE/completion/CompletionPopup.h"

#include "IDE/core/PopupPlacement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace mb {

namespace {

// The narrowest the pop-up gets; it grows to show its widest item whole.
constexpr int kMinWidth = 262;
// Rows shown before the list scrolls; pageSteps is derived from it.
constexpr int kVisibleRows = 10;
// The item's text starts this far in and ends this far before the edge.
constexpr int kTextLeft = 4;
constexpr int kTextRight = 2;

// An item as declared: the leading word ("procedure", "property"), the
// member's name and the rest.
struct Declaration {
    QString lead;
    QString name;
    QString rest;
};

// Example: "procedure Add(Item: Integer)" has its first blank at 9, and the name runs from 10 up
// to 13, giving the lead "procedure ", the name "Add" and the rest "(Item: Integer)".
Declaration splitDeclaration(const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    // No blank at all, or a blank at the very start, makes the whole text the name.
    if (blank <= 0)
        return {QString(), text, QString()};
    qsizetype nameEnd = blank + 1;
    // The name stops at the first character that is not a letter, digit or underscore; an empty
    // name is possible when another character follows the blank.
    while (nameEnd < text.size() && (text[nameEnd].isLetterOrNumber() || text[nameEnd] == u'_'))
        ++nameEnd;
    return {text.left(blank + 1), text.mid(blank + 1, nameEnd - blank - 1), text.mid(nameEnd)};
}

QFont boldFont(QFont font) {
    font.setBold(true);
    return font;
}

// How wide the item draws its text.
int declarationWidth(const QString& text, const QFont& font) {
    const Declaration d = splitDeclaration(text);
    const QFontMetrics plain(font);
    return kTextLeft + plain.horizontalAdvance(d.lead) +
           QFontMetrics(boldFont(font)).horizontalAdvance(d.name) + plain.horizontalAdvance(d.rest) +
           kTextRight;
}

// The leading word in grey, the member's name in bold, the rest as it is.
class DeclarationDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const Declaration d = splitDeclaration(opt.text);
        // The text is cleared so the style draws only the background, selection and focus; the
        // three parts are painted over that.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const bool selected = opt.state & QStyle::State_Selected;
        const QColor plain = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // On a selected row all parts use the highlighted text colour; otherwise the leading word
        // uses the placeholder colour.
        const QColor quiet = selected ? plain : opt.palette.color(QPalette::PlaceholderText);

        QRect r = opt.rect.adjusted(kTextLeft, 0, -kTextRight, 0);
        painter->save();
        // Clipping to the row keeps a long declaration from painting into its neighbours.
        painter->setClipRect(opt.rect);
        auto draw = [&](const QString& part, const QColor& colour, bool bold) {
            const QFont font = bold ? boldFont(opt.font) : opt.font;
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, part);
            // Each part starts where the previous one ended, measured with the font it was drawn
            // in.
            r.setLeft(r.left() + QFontMetrics(font).horizontalAdvance(part));
        };
        draw(d.lead, quiet, false);
        draw(d.name, plain, true);
        draw(d.rest, plain, false);
        painter->restore();
    }
};

} // namespace

// A tool-tip window that is shown without activating and takes no focus, so keystrokes keep going
// to the editor.
CompletionPopup::CompletionPopup(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("scpDemo"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);

    title_ = new QLabel(QStringLiteral("Methods"), this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setMargin(3);
    title_->setAutoFillBackground(true);
    QPalette titlePalette = title_->palette();
    // The title row is filled with the Button colour to set it off from the list.
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Button));
    title_->setPalette(titlePalette);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);

    list_ = new QListWidget(this);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setItemDelegate(new DeclarationDelegate(list_));
    // A double-click only emits chosen; inserting is left to the receiver.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { emit chosen(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addWidget(list_);
    // Starts at the least width; showAt widens it to fit the content.
    setFixedWidth(kMinWidth);
}

void CompletionPopup::setTitle(const QString& title) {
    title_->setText(title);
    title_->setToolTip(title);
}

QString CompletionPopup::title() const {
    return title_->text();
}

// inserts_ is kept the same length as the list so one row index serves both; a row with no insert
// given gets an empty one.
void CompletionPopup::setItems(const QStringList& items, const QStringList& inserts) {
    list_->clear();
    inserts_.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], list_);
        item->setToolTip(items[i]);
        inserts_ << (i < inserts.size() ? inserts[i] : QString());
    }
}

int CompletionPopup::setFilter(const QString& typed) {
    int shown = 0;
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        // Matching uses the insert text, not the shown declaration; an empty typed text matches
        // every row.
        const bool match = inserts_[i].startsWith(typed, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match) {
            ++shown;
            if (!first)
                first = item;
        }
    }
    // With no match the current item is cleared, so currentInsert returns empty.
    list_->setCurrentItem(first);
    if (first)
        list_->scrollToItem(first, QAbstractItemView::PositionAtTop);
    // A hidden pop-up is sized later by showAt; with nothing shown the size is left alone, and
    // PageCompletion closes the pop-up in that case.
    if (isVisible() && shown > 0)
        fitHeight();
    return shown;
}

void CompletionPopup::fitHeight() {
    // Falls back to the font height plus four when the list has no row to measure.
    const int rowHeight =
        list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : fontMetrics().height() + 4;
    // Example: 25 visible items with 18-pixel rows give 10 rows and a list 182 pixels high; with
    // no visible item it is still one row.
    const int rows = std::max(1, std::min(kVisibleRows, static_cast<int>(visibleItems().size())));
    const QRect before = geometry();
    list_->setFixedHeight(rows * rowHeight + 2);
    // The layout learns of the list's new height only later; the size is needed now.
    layout()->activate();
    resize(width(), sizeHint().height());
    // A pop-up above its line keeps its bottom edge at the line.
    if (isVisible() && above_)
        move(before.left(), before.bottom() + 1 - height());
}

QStringList CompletionPopup::visibleItems() const {
    QStringList items;
    for (int i = 0; i < list_->count(); ++i)
        if (!list_->item(i)->isHidden())
            items << list_->item(i)->text();
    return items;
}

QString CompletionPopup::currentInsert() const {
    const int row = list_->currentRow();
    // A current row hidden by the filter counts as no selection.
    if (row < 0 || list_->item(row)->isHidden())
        return {};
    return inserts_[row];
}

void CompletionPopup::moveSelection(int steps) {
    int row = list_->currentRow();
    const int direction = steps < 0 ? -1 : 1;
    // Each step skips hidden rows; past the first or last visible row the loop stops, so a page
    // move near an end stops at the end.
    for (int remaining = std::abs(steps); remaining > 0;) {
        int next = row + direction;
        while (next >= 0 && next < list_->count() && list_->item(next)->isHidden())
            next += direction;
        if (next < 0 || next >= list_->count())
            break;
        row = next;
        --remaining;
    }
    // With no current row and an upward move, row stays -1 and the selection is left as it is.
    if (row >= 0)
        list_->setCurrentRow(row);
}

int CompletionPopup::pageSteps() const {
    // Nine steps, one fewer than the visible rows.
    return kVisibleRows - 1;
}

int CompletionPopup::contentWidth() const {
    // Starts from the title's text width plus its margin on both sides.
    int widest = QFontMetrics(title_->font()).horizontalAdvance(title_->text()) + 2 * title_->margin();
    // Every item, not only those the typed text leaves: deleting some of it
    // brings more back.
    for (int i = 0; i < list_->count(); ++i)
        widest = std::max(widest, declarationWidth(list_->item(i)->text(), list_->font()));
    // Covers the frame on both sides plus the one-pixel layout margin on each side.
    const int frame = 2 * (frameWidth() + 1);
    // More than ten items means a vertical scroll bar, whose width is added.
    const bool scrolls = list_->count() > kVisibleRows;
    return std::max(kMinWidth,
                    widest + frame + (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
}

void CompletionPopup::showAt(const QPoint& globalTopLeft, int lineHeight, const QRect& editorArea) {
    const QScreen* screen = QGuiApplication::screenAt(globalTopLeft);
    // As wide as the widest item, but never wider than the screen.
    const int wanted = contentWidth();
    // Without a screen at that point the width is not clamped.
    setFixedWidth(screen ? std::min(wanted, screen->availableGeometry().width()) : wanted);
    // The height is fixed before placing because popupPosition needs the final size.
    fitHeight();
    const QPoint at =
        screen ? popupPosition(size(), globalTopLeft, lineHeight, editorArea, screen->availableGeometry())
               : globalTopLeft;
    // A position higher than the requested one means the pop-up went above its line; fitHeight
    // then keeps its bottom edge in place.
    above_ = at.y() < globalTopLeft.y();
    move(at);
    show();
}

} // namespace mb
