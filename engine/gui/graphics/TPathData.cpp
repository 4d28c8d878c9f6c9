/*
 * Reads SVG-style path text into a QPainterPath and writes a path back as text. parse walks the
 * text with PathReader, one command letter and its argument groups at a time. It remembers the
 * last control point and command so S and T can reflect them, and arcTo turns arcs into cubic
 * curves. SetData keeps the text it was given, so Data returns it as it was. setPath drops the
 * text, and Data then writes M, L and C commands from the path's elements.
 */
#include "engine/gui/graphics/TPathData.h"

#include "engine/values/ScriptError.h"

#include <cmath>
#include <numbers>

namespace mb {

namespace {

// Reads SVG path data: numbers may follow one another without separators
// ("1-2", "0.5.5"), and an arc's two flags may be single digits run together.
class PathReader {
public:
    // Holds a reference to the text, so the string must outlive the reader.
    explicit PathReader(const QString& text) : s_(text) {}

    void skip() {
        // Commas count as spaces, so "1,2", "1 2" and "1 , ,2" all read as two numbers.
        while (i_ < s_.size() && (s_[i_].isSpace() || s_[i_] == u','))
            ++i_;
    }
    bool atEnd() {
        skip();
        return i_ >= s_.size();
    }
    // Tells parse whether another argument group follows, so a command letter can be left out when
    // it repeats.
    bool atNumber() {
        skip();
        if (i_ >= s_.size())
            return false;
        const QChar c = s_[i_];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }
    QChar command() {
        skip();
        // Gives a null QChar at the end of the text.
        return i_ < s_.size() ? s_[i_++] : QChar();
    }
    bool number(double& out) {
        skip();
        // Reads an optional sign, digits, one fraction, and an exponent only if digits follow it.
        // "0.5.5" reads as 0.5 then .5, and "1-2" as 1 then -2. Without any digit ("-", ".") the
        // position is put back and false is returned. A value that overflows to infinity, such as
        // 1e999, is refused.
        const qsizetype start = i_;
        if (i_ < s_.size() && (s_[i_] == u'-' || s_[i_] == u'+'))
            ++i_;
        bool digits = false;
        while (i_ < s_.size() && s_[i_].isDigit()) {
            ++i_;
            digits = true;
        }
        if (i_ < s_.size() && s_[i_] == u'.') {
            ++i_;
            while (i_ < s_.size() && s_[i_].isDigit()) {
                ++i_;
                digits = true;
            }
        }
        if (!digits) {
            i_ = start;
            return false;
        }
        if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
            qsizetype e = i_ + 1;
            if (e < s_.size() && (s_[e] == u'-' || s_[e] == u'+'))
                ++e;
            if (e < s_.size() && s_[e].isDigit()) {
                i_ = e;
                while (i_ < s_.size() && s_[i_].isDigit())
                    ++i_;
            }
        }
        bool ok = false;
        out = QStringView(s_).mid(start, i_ - start).toDouble(&ok);
        return ok && std::isfinite(out);
    }
    bool flag(bool& out) {
        skip();
        // A flag is one character, so run-together flags split: in "A5,5,0,1150,50" the flags are
        // 1 and 1, and the end point is (50,50).
        if (i_ < s_.size() && (s_[i_] == u'0' || s_[i_] == u'1')) {
            out = s_[i_++] == u'1';
            return true;
        }
        return false;
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
};

// An elliptical arc from the current point to `to`, as cubic curves.
void arcTo(QPainterPath& path, QPointF to, double rx, double ry, double angle, bool large, bool sweep) {
    // The same start and end point draw nothing. A zero radius gives a straight line, and negative
    // radii count as positive.
    const QPointF from = path.currentPosition();
    if (from == to)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const double phi = angle * std::numbers::pi / 180;
    const double c = std::cos(phi), s = std::sin(phi);
    const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
    // x1 and y1 are half the chord from `to` back to the start, turned by -angle into the
    // ellipse's own axes.
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    // Radii too small to reach are scaled up until they just do.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    // num and den place the centre along the chord's perpendicular; max(0) keeps rounding error
    // after the scaling from giving a negative root. In the half-circle case num is 0, so the
    // centre is the chord's midpoint (5,0).
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two centres fit, one on each side of the chord; when large equals sweep, the negative one is
    // used.
    if (large == sweep)
        k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (from.x() + to.x()) / 2;
    const double cy = s * cx1 + c * cy1 + (from.y() + to.y()) / 2;
    auto vecAngle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    // t1 is the start angle and dt the sweep. dt is moved by a full turn when needed, so sweep
    // true gives a positive dt and sweep false a negative one.
    const double t1 = vecAngle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double dt = vecAngle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && dt > 0)
        dt -= 2 * std::numbers::pi;
    else if (sweep && dt < 0)
        dt += 2 * std::numbers::pi;
    // Each cubic covers at most a quarter turn: dt = pi gives 2 segments of pi/2 each, and kappa =
    // 4/3 * tan(pi/8), about 0.5523.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(dt) / (std::numbers::pi / 2))));
    const double step = dt / segments;
    const double kappa = 4.0 / 3.0 * std::tan(step / 4);
    // A point on the rotated ellipse at parameter t, and that point's derivative; the control
    // points lie kappa times the derivative from each end.
    auto point = [&](double t) {
        return QPointF(cx + c * rx * std::cos(t) - s * ry * std::sin(t),
                       cy + s * rx * std::cos(t) + c * ry * std::sin(t));
    };
    auto tangent = [&](double t) {
        return QPointF(-c * rx * std::sin(t) - s * ry * std::cos(t),
                       -s * rx * std::sin(t) + c * ry * std::cos(t));
    };
    double t = t1;
    for (int i = 0; i < segments; ++i) {
        // The last segment ends exactly at t1 + dt and at `to` itself, so rounding error leaves no
        // gap before the next command.
        const double t2 = i + 1 == segments ? t1 + dt : t + step;
        const QPointF p0 = point(t), p3 = i + 1 == segments ? to : point(t2);
        path.cubicTo(p0 + kappa * tangent(t), p3 - kappa * tangent(t2), p3);
        t = t2;
    }
}

// Seven significant digits, so 1/3 is written "0.3333333" and 1e10 as "1e+10", which number()
// reads back.
QString num(double v) {
    return QString::number(v, 'g', 7);
}

} // namespace

// Returns false on an unknown command letter or a missing or bad argument; the path may then hold
// part of the drawing. Lowercase letters are relative to the current point.
bool TPathData::parse(const QString& data, QPainterPath& path) {
    PathReader r(data);
    QPointF start, lastControl;
    QChar previous;
    while (!r.atEnd()) {
        const QChar cmd = r.command();
        const bool rel = cmd.isLower();
        const QChar up = cmd.toUpper();
        // The text must start with a command letter: "10 M 0 0" fails, because '1' is not a
        // command.
        if (QStringLiteral("MLHVCSQTAZ").indexOf(up) < 0)
            return false;
        if (up == u'Z') {
            path.closeSubpath();
            start = path.currentPosition();
            previous = up;
            continue;
        }
        bool first = true;
        // A command takes as many argument groups as follow it.
        while (first || r.atNumber()) {
            const QPointF cur = path.currentPosition();
            // Absolute coordinates add to the origin. Relative ones add to the current point,
            // which moves after each group.
            const QPointF base = rel ? cur : QPointF();
            double v[7];
            auto read = [&](int n) {
                for (int i = 0; i < n; ++i)
                    if (!r.number(v[i]))
                        return false;
                return true;
            };
            switch (up.unicode()) {
            case u'M':
                if (!read(2))
                    return false;
                if (first) {
                    path.moveTo(base + QPointF(v[0], v[1]));
                    start = path.currentPosition();
                } else {
                    // Extra pairs after a moveto are lines: "M 0 0 10 10" moves, then draws a
                    // line.
                    path.lineTo(base + QPointF(v[0], v[1]));
                }
                break;
            case u'L':
                if (!read(2))
                    return false;
                path.lineTo(base + QPointF(v[0], v[1]));
                break;
            case u'H':
                if (!read(1))
                    return false;
                path.lineTo((rel ? cur.x() : 0) + v[0], cur.y());
                break;
            case u'V':
                if (!read(1))
                    return false;
                path.lineTo(cur.x(), (rel ? cur.y() : 0) + v[0]);
                break;
            case u'C':
                if (!read(6))
                    return false;
                lastControl = base + QPointF(v[2], v[3]);
                path.cubicTo(base + QPointF(v[0], v[1]), lastControl, base + QPointF(v[4], v[5]));
                break;
            case u'S': {
                if (!read(4))
                    return false;
                // The first control point mirrors the last one through the current point only
                // after C or S; otherwise it is the current point. A C that ended at (10,0) with
                // its second control at (8,2) gives (12,-2).
                const QPointF c1 = previous == u'C' || previous == u'S' ? 2 * cur - lastControl : cur;
                lastControl = base + QPointF(v[0], v[1]);
                path.cubicTo(c1, lastControl, base + QPointF(v[2], v[3]));
                break;
            }
            case u'Q':
                if (!read(4))
                    return false;
                lastControl = base + QPointF(v[0], v[1]);
                path.quadTo(lastControl, base + QPointF(v[2], v[3]));
                break;
            case u'T':
                if (!read(2))
                    return false;
                // The mirrored point is stored, so a chain of T commands keeps reflecting.
                lastControl = previous == u'Q' || previous == u'T' ? 2 * cur - lastControl : cur;
                path.quadTo(lastControl, base + QPointF(v[0], v[1]));
                break;
            case u'A': {
                bool large = false, sweep = false;
                // The arc's radii and angle come first, then the two flags, then the end point.
                if (!read(3) || !r.flag(large) || !r.flag(sweep) || !r.number(v[3]) || !r.number(v[4]))
                    return false;
                arcTo(path, base + QPointF(v[3], v[4]), v[0], v[1], v[2], large, sweep);
                break;
            }
            }
            // previous is set for each group, so a repeated S or T group counts as following its
            // own command.
            previous = up;
            first = false;
        }
    }
    return true;
}

QString TPathData::Data() const {
    // Text given to SetData is returned as it was, not rebuilt from the path.
    if (dataGiven_)
        return data_;
    QStringList out;
    for (int i = 0; i < path_.elementCount(); ++i) {
        const QPainterPath::Element e = path_.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out << QStringLiteral("M %1 %2").arg(num(e.x), num(e.y));
            break;
        case QPainterPath::LineToElement:
            out << QStringLiteral("L %1 %2").arg(num(e.x), num(e.y));
            break;
        // A CurveToElement is followed by two data elements, the second control point and the end,
        // which i += 2 consumes. Qt stores quadratic curves as cubics, so Q and T come out as C.
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path_.elementAt(i + 1), end = path_.elementAt(i + 2);
            out << QStringLiteral("C %1 %2 %3 %4 %5 %6")
                       .arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(end.x), num(end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out.join(u' ');
}

void TPathData::SetData(const QString& data) {
    QPainterPath path;
    // Parsing into a local path means invalid text throws and leaves path_ and data_ as they were.
    if (!parse(data, path))
        throw ScriptError(QStringLiteral("EPathError"), QStringLiteral("Invalid path data: %1").arg(data));
    path_ = path;
    data_ = data;
    dataGiven_ = true;
}

void TPathData::setPath(const QPainterPath& path) {
    path_ = path;
    // Data is rebuilt from the path from now on.
    data_.clear();
    dataGiven_ = false;
}

void TPathData::Assign(TPersistent* source) {
    const TPathData& other = assignSource<TPathData>(source);
    path_ = other.path_;
    data_ = other.data_;
    // The text and its flag are copied too, so the copy's Data matches the source's.
    dataGiven_ = other.dataGiven_;
}

} // namespace mb
