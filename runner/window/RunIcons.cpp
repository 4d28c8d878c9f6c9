/*
 * Draws every icon of the run window in code instead of loading image files. Each icon is a
 * drawing function on a 16-unit square. paint runs it at scale 1 and at scale 2, so each QIcon
 * holds a 16 and a 32 pixel pixmap, and Qt can pick between them for the screen. The shape helpers
 * set their own pen and brush before drawing, so they can be combined in one drawing. The two icon
 * tables are built once, on first use, and the public lookups return a null icon for indexes
 * outside them.
 */
#include "runner/window/RunIcons.h"

#include <QPainter>
#include <QPolygonF>

#include <array>
#include <functional>

namespace mb::RunIcons {

namespace {

// Logical edge of each icon. All shape coordinates below lie within 0..16, and paint scales the
// painter so the same numbers fill a 32-pixel pixmap.
constexpr int kSize = 16;

using Drawing = std::function<void(QPainter&)>;

// p.end() must come before addPixmap so the painting is finished on the pixmap being added. The
// scale on the painter lets every drawing stay in 16-unit coordinates.
QIcon paint(const Drawing& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(kSize * scale, kSize * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The rectangle from 1.5 to 14.5 keeps the 1-unit outline, which straddles the edge, inside the
// square (1.0 to 15.0). The outline is the fill colour darkened by 130.
void disc(QPainter& p, const QColor& fill) {
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

// The pixel size is set in scaled coordinates, so the text grows with the painter's scale. White
// suits the coloured discs it is drawn on.
void glyph(QPainter& p, const QString& text, const QColor& color = Qt::white) {
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

// Closed outlined shape. Its outline is darkened by 140, deeper than the 130 that disc uses.
void polygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& fill) {
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// Seven-point block arrow. The tip is at the top (up) or the bottom, the head spans the full width
// at y 8, and a 5-unit shaft runs to the opposite edge.
void arrow(QPainter& p, bool up, const QColor& fill) {
    if (up)
        polygon(p, {{8, 1.5}, {14.5, 8}, {10.5, 8}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8}, {1.5, 8}}, fill);
    else
        polygon(p, {{8, 14.5}, {14.5, 8}, {10.5, 8}, {10.5, 1.5}, {5.5, 1.5}, {5.5, 8}, {1.5, 8}}, fill);
}

// NoPen keeps the white triangle free of the darker outline that disc left set.
void play(QPainter& p, const QColor& fill) {
    disc(p, fill);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF(QList<QPointF>{{6.5, 4.5}, {11.5, 8}, {6.5, 11.5}}));
}

// Octagon with its corners cut 3.5 units, and a white 6 by 2 bar across its middle.
void stop(QPainter& p, const QColor& fill) {
    polygon(p, {{5, 1.5}, {11, 1.5}, {14.5, 5}, {14.5, 11}, {11, 14.5}, {5, 14.5}, {1.5, 11}, {1.5, 5}},
            fill);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 7, 6, 2));
}

// White tick drawn as an open polyline over the disc, with a 2-unit pen and round caps and joins.
void check(QPainter& p, const QColor& fill) {
    disc(p, fill);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QList<QPointF>{{4.5, 8.5}, {7, 11}, {11.5, 5.5}}));
}

// Each of the eight teeth is a 3 by 4 rectangle drawn upright above the centre (y -7.5 to -3.5),
// after translating to (8, 8) and rotating a further 45 degrees per tooth. save and restore undo
// that transform before the next tooth. The body circle (radius 5.5) is drawn afterwards and
// covers the teeth's inner ends.
void gear(QPainter& p, const QColor& fill) {
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(i * 45);
        p.drawRect(QRectF(-1.5, -7.5, 3, 4));
        p.restore();
    }
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

// Light face with two hands from the centre: one straight up to (8, 4), one towards (11, 9.5).
void clock(QPainter& p) {
    disc(p, QColor(0xF5, 0xF5, 0xF5));
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

// A 9 by 13 sheet with three blue text lines at y 5, 8 and 11.
void page(QPainter& p) {
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(QPen(QColor(0x4A, 0x78, 0xB0), 1));
    for (double y : {5.0, 8.0, 11.0})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
}

// Ring at the left, a shaft to the right edge, and one bit hanging below the shaft's end. The
// white circle drawn last makes the ring's hole.
void key(QPainter& p) {
    const QColor gold(0xD4, 0xA0, 0x17);
    p.setPen(QPen(gold.darker(140), 1));
    p.setBrush(gold);
    p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
    p.drawRect(QRectF(8, 7, 6.5, 2));
    p.drawRect(QRectF(12, 9, 2, 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3.5, 6.5, 3, 3));
}

// A static local is initialised once, on the first call, and then shared. An entry's position is
// the level it stands for.
const std::array<QIcon, kLevelCount>& levelIcons() {
    static const std::array<QIcon, kLevelCount> icons = {
        paint([](QPainter& p) { play(p, QColor(0x2F, 0x7D, 0xD1)); }), // 0 an operation starts
        paint([](QPainter& p) {
            disc(p, QColor(0x2F, 0x7D, 0xD1));
            glyph(p, QStringLiteral("i"));
        }),                                                                    // 1
        paint([](QPainter& p) { arrow(p, true, QColor(0x3C, 0xA5, 0x5C)); }),  // 2 uploaded
        paint([](QPainter& p) { arrow(p, false, QColor(0x2A, 0x8C, 0xB8)); }), // 3 downloaded
        paint([](QPainter& p) {
            disc(p, QColor(0xD6, 0x3A, 0x32));
            glyph(p, QStringLiteral("\u00D7"));
        }),                     // 4
        paint([](QPainter& p) { // 5 warning
            // On the yellow triangle the glyph is dark instead of the default white.
            polygon(p, {{8, 1.5}, {14.8, 14.3}, {1.2, 14.3}}, QColor(0xF2, 0xB1, 0x22));
            glyph(p, QStringLiteral("!"), QColor(0x33, 0x33, 0x33));
        }),
        paint([](QPainter& p) { stop(p, QColor(0xB0, 0x24, 0x1E)); }), // 6 aborted
        paint([](QPainter& p) { key(p); }),                            // 7 SSH authentication
        paint([](QPainter& p) { page(p); }),                           // 8 the script's own line
        paint([](QPainter& p) { disc(p, QColor(0xA0, 0xA0, 0xA0)); }), // 9 unused
        paint([](QPainter& p) { clock(p); }),                          // 10 run time
    };
    return icons;
}

// Same build-once scheme, in the index order that statusIcon serves. The aborted entry repeats the
// picture and colour of level 6.
const std::array<QIcon, kStatusCount>& statusIcons() {
    static const std::array<QIcon, kStatusCount> icons = {
        paint([](QPainter& p) { stop(p, QColor(0xD6, 0x3A, 0x32)); }), // Abort
        paint([](QPainter& p) {
            disc(p, QColor(0x60, 0x60, 0x60));
            glyph(p, QStringLiteral("\u00D7"));
        }),                                                             // Close
        paint([](QPainter& p) { play(p, QColor(0x3C, 0xA5, 0x5C)); }),  // running
        paint([](QPainter& p) { stop(p, QColor(0xB0, 0x24, 0x1E)); }),  // aborted
        paint([](QPainter& p) { gear(p, QColor(0xE0, 0x8A, 0x1E)); }),  // building
        paint([](QPainter& p) { check(p, QColor(0xE0, 0x8A, 0x1E)); }), // built
        paint([](QPainter& p) { check(p, QColor(0x3C, 0xA5, 0x5C)); }), // finished
    };
    return icons;
}

} // namespace

QIcon levelIcon(int level) {
    // Range check before indexing: -1 or 11 give a null QIcon instead of reading outside the
    // array.
    return level >= 0 && level < kLevelCount ? levelIcons()[static_cast<size_t>(level)] : QIcon();
}

QIcon statusIcon(int index) {
    return index >= 0 && index < kStatusCount ? statusIcons()[static_cast<size_t>(index)] : QIcon();
}

// The pixmap is three heights wide: a rounded square with a white "M", then smaller lettering in
// the remaining width. For height 30 that gives a 90 by 30 pixmap, corner radius 6, "M" at 21
// pixels, and lettering at 15 pixels in a box from x 34.5 that is 55.5 wide and ends at the right
// edge.
QPixmap logo(int height, const QColor& background) {
    QPixmap pm(height * 3, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor brine(0x1F, 0x6F, 0x8B);
    p.setPen(Qt::NoPen);
    p.setBrush(brine);
    p.drawRoundedRect(QRectF(0, 0, height, height), height / 5.0, height / 5.0);
    QFont f = p.font();
    // Integer division truncates, so height 16 gives an 11-pixel "M".
    f.setPixelSize(height * 7 / 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, height, height), Qt::AlignCenter, QStringLiteral("M"));
    f.setPixelSize(height / 2);
    p.setFont(f);
    // Lightness below 128 (of 0..255) counts as dark. There the lettering uses the square's colour
    // lightened by 220; on a light background it keeps that colour unchanged.
    const bool darkBackground = background.lightness() < 128;
    p.setPen(darkBackground ? brine.lighter(220) : brine);
    p.drawText(QRectF(height * 1.15, 0, height * 1.85, height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Ex"));
    return pm;
}

} // namespace mb::RunIcons
