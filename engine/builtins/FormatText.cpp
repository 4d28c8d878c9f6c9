#include "engine/builtins/FormatText.h"

#include "engine/values/ScriptError.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace mb {

namespace {

// What a directive sees of an argument. A text is seen in place: the
// arguments outlive the formatting.
enum class ArgKind { Integer, Int64, Float, Text, Other };

struct FormatArg {
    ArgKind kind = ArgKind::Other;
    std::int64_t i = 0;
    double d = 0;
    QStringView s;
};

// A value as the directives see it.
FormatArg classifyValue(const Variant& v) {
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

// An element of Format's array as the directives see it: the value of the
// element typed as VariantArrayToVarRecs types it (a LongWord is cut to 32
// bits, and whatever has no type of its own counts as the integer 0).
FormatArg classifyElement(const Variant& v) {
    FormatArg a;
    switch (v.kind()) {
    case ValueKind::Int:
        a.kind = ArgKind::Integer;
        a.i = static_cast<std::int32_t>(v.rawInt());
        break;
    case ValueKind::Int64:
        if (v.varType() == varLongWord) {
            a.kind = ArgKind::Integer;
            a.i = static_cast<std::int32_t>(v.rawInt());
        } else {
            a.kind = ArgKind::Int64;
            a.i = v.rawInt();
        }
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
    case ValueKind::Bool:
        break; // Booleans fit no directive
    default:
        if (v.varType() != varVariant)
            a.kind = ArgKind::Integer;
        break;
    }
    return a;
}

FormatArg classify(const TVarRec& r) {
    FormatArg a;
    switch (r.kind) {
    case TVarRec::Integer:
    case TVarRec::Object:
        a.kind = ArgKind::Integer;
        a.i = r.kind == TVarRec::Integer ? r.integer : Variant::fromObject(r.object).rawInt();
        break;
    case TVarRec::Char:
    case TVarRec::WideChar:
    case TVarRec::ShortString:
    case TVarRec::AnsiString:
    case TVarRec::WideString:
    case TVarRec::UnicodeString:
        a.kind = ArgKind::Text;
        a.s = r.text;
        break;
    case TVarRec::Extended:
        a.kind = ArgKind::Float;
        a.d = r.extended;
        break;
    case TVarRec::Int64:
        a.kind = ArgKind::Int64;
        a.i = r.int64;
        break;
    case TVarRec::Variant_:
        a = classifyValue(r.variant);
        break;
    default:
        break; // Booleans and the rest fit no directive
    }
    return a;
}

using FormatArgs = QVarLengthArray<FormatArg, 8>;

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

struct Directive {
    int index = -1;
    bool left = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

// Appends prefix, `zeros` zeros and body, padded with spaces to the width
// (on the right for a left-justified directive).
void appendPadded(QString& out, QStringView prefix, qsizetype zeros, QStringView body, const Directive& d) {
    const qsizetype size = prefix.size() + zeros + body.size();
    const qsizetype spaces = d.width > size ? d.width - size : 0;
    const qsizetype at = out.size();
    out.resize(at + size + spaces);
    QChar* p = out.data() + at;
    if (!d.left)
        p = std::fill_n(p, spaces, u' ');
    p = std::copy(prefix.begin(), prefix.end(), p);
    p = std::fill_n(p, zeros, u'0');
    p = std::copy(body.begin(), body.end(), p);
    if (d.left)
        std::fill_n(p, spaces, u' ');
}

// The digits of n in the base (10 or 16, capitals), written backwards so
// that they end at `end`; returns where they start.
char16_t* digitsOf(std::uint64_t n, unsigned base, char16_t* end) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    do {
        *--end = kDigits[n % base];
        n /= base;
    } while (n != 0);
    return end;
}

class Formatter {
public:
    Formatter(const QString& fmt, FormatArgs args, const FormatSettings& fs)
        : fmt_(fmt), fs_(fs), args_(std::move(args)) {}

    QString run() {
        QString out;
        out.reserve(fmt_.size() + 16);
        qsizetype i = 0;
        while (i < fmt_.size()) {
            qsizetype pct = i;
            while (pct < fmt_.size() && fmt_[pct] != u'%')
                ++pct;
            if (pct > i)
                out += QStringView(fmt_).mid(i, pct - i);
            if (pct == fmt_.size())
                break;
            i = pct + 1;
            if (i < fmt_.size() && fmt_[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            const Directive d = parse(i);
            convert(out, d);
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
            nextArg_ = n;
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
        // Only ASCII letters are types: folding the others changes nothing.
        const char16_t c = fmt_[i++].unicode();
        d.type = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        return d;
    }

    // Appends what the directive makes of its argument.
    void convert(QString& out, const Directive& d) {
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
            integer(out, type, a, d);
            return;
        case u's':
            if (a.kind != ArgKind::Text)
                invalidFormat(fmt_);
            appendPadded(out, {}, 0, d.precision >= 0 ? a.s.left(d.precision) : a.s, d);
            return;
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
        QString text;
        switch (type) {
        case u'e':
            text = scientific(v, d.precision < 0 ? 15 : d.precision, fs_);
            break;
        case u'f':
            text = formatFixed(v, d.precision < 0 ? 2 : d.precision, false, fs_);
            break;
        case u'g':
            text = formatGeneral(v, d.precision < 0 ? 15 : std::clamp(d.precision, 1, 17), fs_);
            break;
        case u'n':
            text = formatFixed(v, d.precision < 0 ? 2 : d.precision, true, fs_);
            break;
        default:
            text = formatMoney(v, d.precision < 0 ? fs_.CurrencyDecimals : d.precision, fs_);
            break;
        }
        appendPadded(out, {}, 0, text, d);
    }

    // d, u and x: at least `precision` digits, the sign before the zeros; p:
    // the 8 (16 for a 64-bit value) hexadecimal digits of the reference.
    void integer(QString& out, char16_t type, const FormatArg& a, const Directive& d) {
        if (!isInteger(a))
            invalidFormat(fmt_);
        const bool wide = a.kind == ArgKind::Int64;
        // Below 64 bits, u, x and p show the 32-bit pattern of a negative number.
        const std::uint64_t bits = wide ? static_cast<std::uint64_t>(a.i)
                                        : static_cast<std::uint32_t>(static_cast<std::int32_t>(a.i));
        char16_t buffer[24];
        char16_t* const end = buffer + 24;
        const char16_t* first;
        bool negative = false;
        qsizetype least = d.precision;
        switch (type) {
        case u'd':
            negative = a.i < 0;
            first = digitsOf(negative ? -static_cast<std::uint64_t>(a.i) : static_cast<std::uint64_t>(a.i), 10,
                             end);
            break;
        case u'u':
            first = digitsOf(bits, 10, end);
            break;
        case u'x':
            first = digitsOf(bits, 16, end);
            break;
        default:
            first = digitsOf(bits, 16, end);
            least = wide ? 16 : 8;
            break;
        }
        const QStringView digits(first, end - first);
        const qsizetype zeros = least > digits.size() ? least - digits.size() : 0;
        appendPadded(out, negative ? QStringView(u"-") : QStringView(), zeros, digits, d);
    }

    const QString& fmt_;
    const FormatSettings& fs_;
    FormatArgs args_;
    qsizetype nextArg_ = 0;
};

} // namespace

QString formatText(const QString& fmt, const TVarRecArray& args, const FormatSettings& fs) {
    FormatArgs seen;
    seen.reserve(qsizetype(args.size()));
    for (const TVarRec& r : args)
        seen.push_back(classify(r));
    return Formatter(fmt, std::move(seen), fs).run();
}

QString formatText(const QString& fmt, const Variant& args, const FormatSettings& fs) {
    FormatArgs seen;
    if (args.isArray()) {
        const int low = args.arrayLowBound(1);
        const int high = args.arrayHighBound(1);
        for (int i = low; i <= high; ++i)
            seen.push_back(classifyElement(args.arrayElement(i)));
    }
    return Formatter(fmt, std::move(seen), fs).run();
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
