#include "engine/builtins/FormatText.h"

#include "engine/values/ScriptError.h"

#include <charconv>
#include <cmath>
#include <string>

namespace mb {

namespace {

// What a directive sees of an argument.
enum class ArgKind { Integer, Int64, Float, Text, Other };

struct FormatArg {
    ArgKind kind = ArgKind::Other;
    std::int64_t i = 0;
    double d = 0;
    QString s;
};

FormatArg classify(const TVarRec& r) {
    const Variant v = VarRecToVariantValue(r);
    FormatArg a;
    switch (v.kind()) {
    case ValueKind::Int:
        a.kind = ArgKind::Integer;
        a.i = v.rawInt();
        break;
    case ValueKind::Int64:
        a.kind = v.varType() == varLongWord ? ArgKind::Integer : ArgKind::Int64;
        a.i = v.rawInt();
        break;
    case ValueKind::Float:
    case ValueKind::Currency:
    case ValueKind::Date:
        a.kind = ArgKind::Float;
        a.d = v.toDouble();
        break;
    case ValueKind::Text:
        a.kind = ArgKind::Text;
        a.s = v.rawString();
        break;
    default:
        break; // Booleans and the rest fit no directive
    }
    return a;
}

[[noreturn]] void invalidFormat(const QString& fmt) {
    throw ScriptError(QStringLiteral("EConvertError"),
                      QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

[[noreturn]] void noArgument(const QString& fmt) {
    throw ScriptError(QStringLiteral("EConvertError"),
                      QStringLiteral("No argument for format '%1'").arg(fmt));
}

bool isInteger(const FormatArg& a) {
    return a.kind == ArgKind::Integer || a.kind == ArgKind::Int64;
}

QString nonFinite(double v) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// "d.dddE+ddd": `digits` significant digits, an exponent of at least 3 digits.
QString scientific(double v, int digits, const FormatSettings& fs) {
    if (!std::isfinite(v))
        return nonFinite(v);
    digits = std::clamp(digits, 1, 18);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, digits - 1);
    std::string s(buf, res.ptr);
    std::size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    QString out;
    if (std::signbit(v) && v != 0)
        out += u'-';
    out += QLatin1Char(s[0]);
    if (digits > 1) {
        out += fs.DecimalSeparator;
        out += QLatin1StringView(s.data() + 2, static_cast<qsizetype>(e - 2));
    }
    out += u'E';
    out += exponent < 0 ? u'-' : u'+';
    out += QString::number(std::abs(exponent)).rightJustified(3, u'0');
    return out;
}

// Digits with at least `precision` of them, the sign before the zeros.
QString withMinDigits(QString digits, bool negative, int precision) {
    if (precision > digits.size())
        digits = digits.rightJustified(precision, u'0');
    return negative ? u'-' + digits : digits;
}

struct Directive {
    int index = -1;
    bool left = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

class Formatter {
public:
    Formatter(const QString& fmt, const TVarRecArray& args, const FormatSettings& fs) : fmt_(fmt), fs_(fs) {
        args_.reserve(args.size());
        for (const TVarRec& r : args)
            args_.push_back(classify(r));
    }

    QString run() {
        QString out;
        out.reserve(fmt_.size() + 16);
        qsizetype i = 0;
        while (i < fmt_.size()) {
            qsizetype pct = fmt_.indexOf(u'%', i);
            if (pct < 0) {
                out += QStringView(fmt_).mid(i);
                break;
            }
            out += QStringView(fmt_).mid(i, pct - i);
            i = pct + 1;
            if (i < fmt_.size() && fmt_[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            Directive d = parse(i);
            out += pad(convert(d), d);
        }
        return out;
    }

private:
    // A number or "*" at i; -1 when there is neither.
    int number(qsizetype& i) {
        if (i < fmt_.size() && fmt_[i] == u'*')
            return (++i, starArgument());
        qsizetype start = i;
        std::int64_t n = 0;
        while (i < fmt_.size() && fmt_[i] >= u'0' && fmt_[i] <= u'9') {
            n = n * 10 + (fmt_[i].unicode() - '0');
            if (n > 1000000)
                invalidFormat(fmt_);
            ++i;
        }
        return i == start ? -1 : static_cast<int>(n);
    }

    int starArgument() {
        const FormatArg& a = next();
        if (!isInteger(a))
            invalidFormat(fmt_);
        if (a.i < -1000000 || a.i > 1000000)
            invalidFormat(fmt_);
        return static_cast<int>(a.i);
    }

    const FormatArg& next() {
        if (nextArg_ >= args_.size())
            noArgument(fmt_);
        return args_[nextArg_++];
    }

    Directive parse(qsizetype& i) {
        Directive d;
        int n = number(i);
        if (i < fmt_.size() && fmt_[i] == u':') {
            ++i;
            if (n < 0)
                n = 0;
            d.index = n;
            nextArg_ = static_cast<std::size_t>(n);
            n = -1;
        }
        if (n < 0) {
            if (i < fmt_.size() && fmt_[i] == u'-') {
                d.left = true;
                ++i;
            }
            n = number(i);
        }
        d.width = n;
        if (i < fmt_.size() && fmt_[i] == u'.') {
            ++i;
            d.precision = std::max(number(i), 0);
        }
        if (i >= fmt_.size())
            invalidFormat(fmt_);
        d.type = fmt_[i++].toLower();
        return d;
    }

    QString convert(const Directive& d) {
        const char16_t type = d.type.unicode();
        if (type != u'd' && type != u'u' && type != u'x' && type != u'e' && type != u'f' && type != u'g' &&
            type != u'n' && type != u'm' && type != u's' && type != u'p')
            invalidFormat(fmt_);
        const FormatArg& a = next();
        switch (type) {
        case u'd':
        case u'u':
        case u'x':
        case u'p':
            return integer(type, a, d.precision);
        case u's':
            if (a.kind != ArgKind::Text)
                invalidFormat(fmt_);
            return d.precision >= 0 ? a.s.left(d.precision) : a.s;
        default:
            break;
        }
        double v;
        if (a.kind == ArgKind::Float)
            v = a.d;
        else if (isInteger(a))
            v = static_cast<double>(a.i);
        else
            invalidFormat(fmt_);
        switch (type) {
        case u'e':
            return scientific(v, d.precision < 0 ? 15 : d.precision, fs_);
        case u'f':
            return formatFixed(v, d.precision < 0 ? 2 : d.precision, false, fs_);
        case u'g':
            return formatGeneral(v, d.precision < 0 ? 15 : std::clamp(d.precision, 1, 17), fs_);
        case u'n':
            return formatFixed(v, d.precision < 0 ? 2 : d.precision, true, fs_);
        default:
            return formatMoney(v, d.precision < 0 ? fs_.CurrencyDecimals : d.precision, fs_);
        }
    }

    QString integer(char16_t type, const FormatArg& a, int precision) {
        if (!isInteger(a))
            invalidFormat(fmt_);
        const bool wide = a.kind == ArgKind::Int64;
        // Below 64 bits, u, x and p show the 32-bit pattern of a negative number.
        const std::uint64_t bits = wide ? static_cast<std::uint64_t>(a.i)
                                        : static_cast<std::uint32_t>(static_cast<std::int32_t>(a.i));
        switch (type) {
        case u'd':
            return withMinDigits(
                QString::number(a.i < 0 ? -static_cast<std::uint64_t>(a.i) : static_cast<std::uint64_t>(a.i)),
                a.i < 0, precision);
        case u'u':
            return withMinDigits(QString::number(bits), false, precision);
        case u'x':
            return withMinDigits(QString::number(bits, 16).toUpper(), false, precision);
        default:
            return QString::number(bits, 16).toUpper().rightJustified(wide ? 16 : 8, u'0');
        }
    }

    static QString pad(const QString& s, const Directive& d) {
        if (d.width <= s.size())
            return s;
        return d.left ? s.leftJustified(d.width, u' ') : s.rightJustified(d.width, u' ');
    }

    const QString& fmt_;
    const FormatSettings& fs_;
    std::vector<FormatArg> args_;
    std::size_t nextArg_ = 0;
};

} // namespace

QString formatText(const QString& fmt, const TVarRecArray& args, const FormatSettings& fs) {
    return Formatter(fmt, args, fs).run();
}

QString formatMoney(double value, int decimals, const FormatSettings& fs) {
    if (!std::isfinite(value))
        return nonFinite(value);
    QString amount = formatFixed(std::fabs(value), decimals, true, fs);
    const QString& c = fs.CurrencyString;
    // formatFixed writes no sign for a value that rounds to zero.
    const bool negative = value < 0 && formatFixed(value, decimals, false, fs).startsWith(u'-');
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1:
            return amount + c;
        case 2:
            return c + u' ' + amount;
        case 3:
            return amount + u' ' + c;
        default:
            return c + amount;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0:
        return u'(' + c + amount + u')';
    case 2:
        return c + u'-' + amount;
    case 3:
        return c + amount + u'-';
    case 4:
        return u'(' + amount + c + u')';
    case 5:
        return u'-' + amount + c;
    case 6:
        return amount + u'-' + c;
    case 7:
        return amount + c + u'-';
    case 8:
        return u'-' + amount + u' ' + c;
    case 9:
        return u'-' + c + u' ' + amount;
    case 10:
        return amount + u' ' + c + u'-';
    case 11:
        return c + u' ' + amount + u'-';
    case 12:
        return c + u' ' + u'-' + amount;
    case 13:
        return amount + u'-' + u' ' + c;
    case 14:
        return u'(' + c + u' ' + amount + u')';
    case 15:
        return u'(' + amount + u' ' + c + u')';
    default:
        return u'-' + c + amount;
    }
}

} // namespace mb
