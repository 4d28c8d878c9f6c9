#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace mb {

// The member pop-up's window: a frameless list under a title row, at least
// 262 pixels wide and as wide as its widest item (within the screen), kept on
// the screen. Each item shows a member as declared and inserts its own text. It
// never takes the focus: the editor keeps it and hands over the keys that
// steer the list (see PageCompletion).
class CompletionPopup final : public QFrame {
    Q_OBJECT
public:
    explicit CompletionPopup(QWidget* parent);

    void setTitle(const QString& title);
    QString title() const;
    // The items and, line by line, what each inserts.
    void setItems(const QStringList& items, const QStringList& inserts);
    // Shows only the items whose inserted name starts with the text, ignoring
    // case, and selects the first; returns how many are shown.
    int setFilter(const QString& typed);
    // The visible items' texts, in order.
    QStringList visibleItems() const;
    // What the selected item inserts; empty without one.
    QString currentInsert() const;
    // Moves the selection among the visible items (clamped).
    void moveSelection(int steps);
    int pageSteps() const;
    // Shows the pop-up under the line at globalTopLeft, within the editor's
    // area where it fits and always on the screen (see popupPosition).
    void showAt(const QPoint& globalTopLeft, int lineHeight, const QRect& editorArea);

signals:
    // An item was double-clicked.
    void chosen();

private:
    // The width that shows the title and every item whole.
    int contentWidth() const;
    // As high as the items shown, up to ten rows.
    void fitHeight();

    QLabel* title_;
    QListWidget* list_;
    QStringList inserts_;
    bool above_ = false; // shown above its line
};

} // namespace mb
