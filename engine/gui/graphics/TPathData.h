#pragma once

#include "engine/modules/core/TPersistent.h"

#include <QPainterPath>
#include <QString>

namespace mb {

// A path given as SVG path data ("M 0 0 L 10 0 L 10 10 Z"): every command of
// SVG paths, absolute and relative, arcs included. Data reads back the text
// that was given, or for a path made otherwise (TextToPath) its moves, lines
// and curves as SVG commands.
class TPathData : public TPersistent {
public:
    QString Data() const;
    // Text that is not path data raises; the path then stays as it was.
    void SetData(const QString& data);

    const QPainterPath& path() const { return path_; }
    void setPath(const QPainterPath& path);
    void Assign(TPersistent* source) override;

    // The path of SVG path data; false (and the path so far) on bad text.
    static bool parse(const QString& data, QPainterPath& path);

private:
    QPainterPath path_;
    QString data_;
    bool dataGiven_ = true;
};

} // namespace mb
