/*
 * Builds the parameter hint window, a frameless tool-tip frame holding one rich-text label that
 * shows the hint with one stretch wrapped in a coloured font tag. showHint keeps the plain text,
 * marks it, sizes the frame to the label and places it through popupPosition. setHighlight later
 * re-marks the kept text without resizing or moving the window.
 */
#include "IDE/completion/ParameterHintPopup.h"

#include "IDE/core/PopupPlacement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace mb {

namespace {

// The current parameter's colour, as the hint has always marked it.
constexpr const char* kHighlightColour = "#0000a0";

// The range is clamped into the text first, so any offsets are accepted: with a text of 10
// characters, start 12 and end 3 become 10 and 10, an empty marked part. Each of the three pieces
// is HTML-escaped on its own, so a "<" or "&" in a parameter list shows as typed in the rich-text
// label.
QString markedText(const QString& text, int start, int end) {
    start = std::clamp(start, 0, static_cast<int>(text.size()));
    end = std::clamp(end, start, static_cast<int>(text.size()));
    return text.left(start).toHtmlEscaped() +
           QStringLiteral("<font color=\"%1\">").arg(QLatin1String(kHighlightColour)) +
           text.mid(start, end - start).toHtmlEscaped() + QStringLiteral("</font>") +
           text.mid(end).toHtmlEscaped();
}

} // namespace

ParameterHintPopup::ParameterHintPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("scpParams"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);

    label_ = new QLabel(this);
    label_->setTextFormat(Qt::RichText);
    label_->setFont(QToolTip::font());
    label_->setMargin(3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(label_);
}

void ParameterHintPopup::setHighlight(int highlightStart, int highlightEnd) {
    label_->setText(markedText(text_, highlightStart, highlightEnd));
}

void ParameterHintPopup::showHint(const QString& text, int highlightStart, int highlightEnd,
                                  const QPoint& globalTopLeft, int lineHeight, const QRect& editorArea) {
    text_ = text;
    setHighlight(highlightStart, highlightEnd);
    const QScreen* screen = QGuiApplication::screenAt(globalTopLeft);
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Per side, the frame's line width plus the layout's margin of 1; added to the label's size to
    // get the window's size.
    const int frame = 2 * (lineWidth() + 1);
    // One line as long as the text, unless that is wider than the screen.
    label_->setWordWrap(false);
    // Lifts the fixed size set by an earlier showHint, so the new size can be set.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    int width = label_->sizeHint().width() + frame;
    if (screen && width > area.width()) {
        label_->setWordWrap(true);
        width = area.width();
    }
    // heightForWidth gives the height of the label at that width, which is needed once it wraps;
    // when it returns 0 or less, the label's own size hint is used instead.
    const int height = label_->heightForWidth(width - frame) > 0
                           ? label_->heightForWidth(width - frame) + frame
                           : label_->sizeHint().height() + frame;
    setFixedSize(width, height);
    // Without a screen at that point there is no area to keep within, so the top-left is taken as
    // given.
    move(screen ? popupPosition(size(), globalTopLeft, lineHeight, editorArea, area) : globalTopLeft);
    show();
}

} // namespace mb
