/*
 * Holds a script font's family, pixel size and style bits, builds the matching QFont, and calls
 * onChange after every setter and after Assign.
 */
#include "engine/gui/graphics/TFont.h"

#include <QGuiApplication>

#include <algorithm>

#include <cmath>

namespace mb {

TFont::TFont() {
    // Without a QGuiApplication the family stays empty, and qfont then keeps QFont's default
    // family.
    if (QGuiApplication::instance() != nullptr)
        family_ = QGuiApplication::font().family();
}

void TFont::changed() {
    if (onChange)
        onChange();
}

void TFont::SetFamily(const QString& family) {
    family_ = family;
    changed();
}

void TFont::SetSize(double size) {
    // Sizes no font could have are held at the nearest sensible one.
    size_ = std::isfinite(size) ? std::clamp(size, 1.0, 4096.0) : 12.0;
    changed();
}

void TFont::SetStyle(int style) {
    // Only the four style bits are kept: 17 becomes 1.
    style_ = style & 15;
    changed();
}

QFont TFont::qfont() const {
    QFont f;
    if (!family_.isEmpty())
        f.setFamily(family_);
    // Qt takes a whole pixel size; 12.5 rounds to 13, since lround rounds halves away from zero.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size_))));
    f.setBold((style_ & fsBold) != 0);
    f.setItalic((style_ & fsItalic) != 0);
    f.setUnderline((style_ & fsUnderline) != 0);
    f.setStrikeOut((style_ & fsStrikeout) != 0);
    return f;
}

void TFont::Assign(TPersistent* source) {
    const TFont& other = assignSource<TFont>(source);
    family_ = other.family_;
    size_ = other.size_;
    style_ = other.style_;
    changed();
}

} // namespace mb
