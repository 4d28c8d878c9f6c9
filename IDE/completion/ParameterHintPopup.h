#pragma once

#include <QFrame>

class QLabel;

namespace mb {

// The parameter hint's window: the parameter list of the call the caret
// stands in, the current parameter marked in colour. It is as wide as its
// text and stays on the screen: placed left of where it would run past the
// screen's edge, above the line when there is no room below it, and wrapped
// when the text is wider than the screen. It never takes the focus.
class ParameterHintPopup final : public QFrame {
    Q_OBJECT
public:
    explicit ParameterHintPopup(QWidget* parent);

    // Shows the text with the characters from highlightStart up to
    // highlightEnd marked, under the line at globalTopLeft, within the
    // editor's area where it fits and always on the screen (see popupPosition).
    void showHint(const QString& text, int highlightStart, int highlightEnd, const QPoint& globalTopLeft,
                  int lineHeight, const QRect& editorArea);
    // Marks another stretch of the text shown.
    void setHighlight(int highlightStart, int highlightEnd);
    QString text() const { return text_; }

private:
    QLabel* label_;
    QString text_;
};

} // namespace mb
