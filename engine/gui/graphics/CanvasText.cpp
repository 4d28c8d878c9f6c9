// TCanvas's text: one layout serves drawing, measuring and paths, so that
// what MeasureText reports is where FillText draws.
#include "engine/gui/graphics/GraphicsObjects.h"
#include "engine/gui/graphics/TBrush.h"
#include "engine/gui/graphics/TCanvas.h"
#include "engine/gui/graphics/TFont.h"
#include "engine/gui/graphics/TPathData.h"
#include "engine/modules/core/TStream.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace mb {

namespace {

// TTextAlign values as scripts pass them; any value outside these falls to left, or to top, in
// TextLayout.
enum { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };
enum { kAlignTop = 0, kAlignBottom = 1, kAlignMiddle = 2 };
// The bit of the Flags argument that lays text out right to left.
constexpr int kRightToLeft = 1;

// A line's span in the normalised text (start and length in QChars), its aligned top left, and its
// measures from Qt.
struct LaidOutLine {
    int start = 0, length = 0;
    QPointF at; // top left of the line's text
    double width = 0, height = 0, ascent = 0;
};

// Lays the text out in the rectangle: lines broken at line breaks (and at
// words when wrapping), each placed by the alignment.
class TextLayout {
public:
    // CRLF must be replaced before lone CR and LF. Otherwise "a\r\nb" would turn into two
    // separators and an empty line between a and b, instead of one break.
    TextLayout(const QFont& font, const QRectF& rect, const QString& text, bool wordWrap, int flags,
               int align, int vAlign)
        : text_(QString(text)
                    .replace(QLatin1String("\r\n"), QString(QChar::LineSeparator))
                    .replace(u'\n', QChar::LineSeparator)
                    .replace(u'\r', QChar::LineSeparator)),
          layout_(text_, font) {
        QTextOption option;
        // Without wrapping, lines break only at the separators the constructor put in.
        option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setTextDirection((flags & kRightToLeft) != 0 ? Qt::RightToLeft : Qt::LeftToRight);
        // Lines are laid out flush left at x 0 and moved by the loop below, so Qt's own alignment
        // must not shift them. AlignAbsolute keeps "left" literal in right-to-left text as well.
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout_.setTextOption(option);
        // When wrapping, a negative rectangle width becomes 0. Without wrapping, a quarter of the
        // largest qreal is wide enough that width never breaks a line.
        const double width = wordWrap ? std::max(rect.width(), 0.0) : std::numeric_limits<qreal>::max() / 4;
        double y = 0;
        layout_.beginLayout();
        // Lines are stacked from y 0, each one directly under the last; the running y ends as the
        // total height.
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            LaidOutLine l;
            l.start = line.textStart();
            l.length = line.textLength();
            l.width = line.naturalTextWidth();
            l.height = line.height();
            l.ascent = line.ascent();
            l.at = QPointF(0, y);
            lines_.push_back(l);
            y += line.height();
        }
        layout_.endLayout();
        height_ = y;
        // Vertical alignment needs the total height. For a rectangle with top 0 and height 50, 20
        // pixels of text set middle start at 0 + (50 - 20) / 2 = 15.
        const double top = vAlign == kAlignBottom   ? rect.bottom() - height_
                           : vAlign == kAlignMiddle ? rect.top() + (rect.height() - height_) / 2
                                                    : rect.top();
        for (LaidOutLine& l : lines_) {
            const double left = align == kAlignRight    ? rect.right() - l.width
                                : align == kAlignCentre ? rect.left() + (rect.width() - l.width) / 2
                                                        : rect.left();
            l.at = QPointF(left, top + l.at.y());
        }
    }

    const std::vector<LaidOutLine>& lines() const { return lines_; }
    QString lineText(const LaidOutLine& l) const { return text_.mid(l.start, l.length); }

    // The union of every line's box, with negative widths taken as 0; MeasureText returns this,
    // and FillText fits its brush to it.
    QRectF bounds() const {
        QRectF r;
        for (const LaidOutLine& l : lines_)
            r = r.united(QRectF(l.at, QSizeF(std::max(l.width, 0.0), l.height)));
        return r;
    }

    void draw(QPainter& p) const {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            // lines_ holds one entry per created line in creation order, so index i matches the
            // layout's line i.
            const QTextLine line = layout_.lineAt(static_cast<int>(i));
            // The line was laid out at x 0; it is drawn where its alignment put it.
            line.draw(&p, QPointF(lines_[i].at.x() - line.naturalTextRect().left(),
                                  lines_[i].at.y() - line.position().y()));
        }
    }

private:
    QString text_;
    QTextLayout layout_;
    std::vector<LaidOutLine> lines_;
    double height_ = 0;
};

} // namespace

// addApplicationFontFromData gives -1 when the data is not a usable font, so the result is false
// then.
bool TCanvas::LoadFontFromStream(TStream& stream) {
    return QFontDatabase::addApplicationFontFromData(stream.ReadRest()) >= 0;
}

void TCanvas::FillText(const QRectF& rect, const QString& text, bool wordWrap, double opacity, int flags,
                       int align, int vAlign) {
    // When drawing() is false or Fill's paints() is false, the call returns before any layout is
    // built.
    if (!drawing() || !Fill().paints())
        return;
    const TextLayout layout(Font().qfont(), rect, text, wordWrap, flags, align, vAlign);
    prepare(opacity);
    QPainter& p = *painter_;
    // Text is drawn with the pen, so the fill brush, built for the laid-out bounds, becomes the
    // pen's brush.
    p.setPen(QPen(Fill().qbrush(layout.bounds()), 1));
    layout.draw(p);
}

QRectF TCanvas::MeasureText(const QRectF& rect, const QString& text, bool wordWrap, int flags, int align,
                            int vAlign) const {
    const TextLayout layout(Font().qfont(), rect, text, wordWrap, flags, align, vAlign);
    // Text that makes no lines reports a zero-size rectangle at the given rectangle's top left,
    // instead of the empty union from bounds.
    if (layout.lines().empty())
        return QRectF(rect.topLeft(), QSizeF(0, 0));
    return layout.bounds();
}

void TCanvas::MeasureLines(TLineMetricInfo& lines, const QRectF& rect, const QString& text, bool wordWrap,
                           int flags, int align, int vAlign) const {
    const TextLayout layout(Font().qfont(), rect, text, wordWrap, flags, align, vAlign);
    lines.Metrics.clear();
    for (const LaidOutLine& l : layout.lines())
        lines.Metrics.push_back({l.start + 1, l.length, l.width, l.height});
}

bool TCanvas::TextToPath(TPathData& path, const QRectF& rect, const QString& text, bool wordWrap, int align,
                         int vAlign) const {
    const QFont font = Font().qfont();
    const TextLayout layout(font, rect, text, wordWrap, 0, align, vAlign);
    QPainterPath p;
    for (const LaidOutLine& l : layout.lines())
        p.addText(l.at + QPointF(0, l.ascent), font, layout.lineText(l));
    path.setPath(p);
    return true;
}

double TCanvas::TextWidth(const QString& text) const {
    return QFontMetricsF(Font().qfont()).horizontalAdvance(text);
}

double TCanvas::TextHeight(const QString& text) const {
    // Any non-empty text gives one line of the font's height, whatever it holds; "a\nb" measures
    // the same as "a".
    return text.isEmpty() ? 0 : QFontMetricsF(Font().qfont()).height();
}

} // namespace mb
