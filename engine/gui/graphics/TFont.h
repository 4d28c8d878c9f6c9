#pragma once

#include "engine/modules/core/TPersistent.h"

#include <QFont>
#include <QString>

#include <functional>

namespace mb {

// A font as scripts describe it: a family, a size in pixels and the style
// bits of TFontStyles (fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeout 8).
// Whoever shows the font is told of every change.
class TFont : public TPersistent {
public:
    enum Style { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeout = 8 };

    TFont();

    QString Family() const { return family_; }
    void SetFamily(const QString& family);
    double Size() const { return size_; }
    void SetSize(double size);
    int Style() const { return style_; }
    void SetStyle(int style);

    QFont qfont() const;
    void Assign(TPersistent* source) override;

    std::function<void()> onChange;

private:
    void changed();

    QString family_;
    double size_ = 12;
    int style_ = 0;
};

} // namespace mb
