#include "engine/builtins/FormatText.h"

#include "engine/values/NumberText.h"
#include "engine/values/ScriptError.h"
#include "engine/values/TextMemory.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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
    char16_t type = 0;
};

// The text being made, written in place into the result. It starts with
// room for the format and a few more characters and grows as needed; the
// room left over at the end stays with the result, as a text just formatted
// is often appended to.
class Output {
public:
    explicit Output(qsizetype expected) : text_(newText(expected)) {
        data_ = reinterpret_cast<char16_t*>(text_.data());
    }

    // Room for n more code units, returned as where they go.
    char16_t* extend(qsizetype n) {
        if (n > text_.size() - size_)
            grow(n);
        char16_t* p = data_ + size_;
        size_ += n;
        return p;
    }
    void append(QStringView s) {
        const qsizetype n = s.size();
        if (n == 0)
            return;
        char16_t* p = extend(n);
        // The text between directives is mostly a character or two, a
        // text argument mostly a few.
        if (n <= 8) {
            for (qsizetype i = 0; i < n; ++i)
                p[i] = s.utf16()[i];
        } else {
            std::memcpy(p, s.utf16(), std::size_t(n) * sizeof(char16_t));
        }
    }
    void append(char16_t c) { *extend(1) = c; }
    QString take() {
        // The text is this one's alone: it is cut to what was written in
        // place, the room after it kept.
        text_.data_ptr().size = size_;
        data_[size_] = u'\0';
        return std::move(text_);
    }

private:
    void grow(qsizetype n) {
        text_.resize(std::max(text_.size() * 2, size_ + n));
        data_ = reinterpret_cast<char16_t*>(text_.data());
    }

    QString text_;
    char16_t* data_;
    qsizetype size_ = 0;
};

// Appends prefix, `zeros` zeros and body, padded with spaces to the width
// (on the right for a left-justified directive).
void appendPadded(Output& out, QStringView prefix, qsizetype zeros, QStringView body, const Directive& d) {
    const qsizetype size = prefix.size() + zeros + body.size();
    const qsizetype spaces = d.width > size ? d.width - size : 0;
    char16_t* p = out.extend(size + spaces);
    if (!d.left)
        p = std::fill_n(p, spaces, u' ');
    p = std::copy(prefix.utf16(), prefix.utf16() + prefix.size(), p);
    p = std::fill_n(p, zeros, u'0');
    p = std::copy(body.utf16(), body.utf16() + body.size(), p);
    if (d.left)
        std::fill_n(p, spaces, u' ');
}

// The number of digits of n in base 10 or 16.
int digitCount(std::uint64_t n, unsigned base) {
    if (base == 16)
        return n == 0 ? 1 : (std::bit_width(n) + 3) / 4;
    return decimalDigitCount(n);
}

// Writes the `count` digits of n in the base (10 or 16, capitals) so that
// they end at `end`. One unit at a time, in place: the digits are not read
// back before they reach the result.
void writeDigits(std::uint64_t n, unsigned base, char16_t* end, int count) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    if (base == 10) {
        writeDecimalDigits(n, end, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        *--end = kDigits[n & 15];
        n >>= 4;
    }
}

class Formatter {
public:
    // fs: the settings, or nullptr to read the process-wide ones when a
    // directive first needs them (texts and whole numbers do not).
    Formatter(const QString& fmt, const FormatArg* args, qsizetype count, const FormatSettings* fs)
        : fmt_(fmt), p_(reinterpret_cast<const char16_t*>(fmt.constData())), size_(fmt.size()), fs_(fs),
          args_(args), count_(count) {}

    QString run() {
        Output out(size_ + 16);
        qsizetype i = 0;
        while (i < size_) {
            qsizetype pct = i;
            while (pct < size_ && p_[pct] != u'%')
                ++pct;
            out.append(QStringView(p_ + i, pct - i));
            if (pct == size_)
                break;
            i = pct + 1;
            if (i < size_ && p_[i] == u'%') {
                out.append(u'%');
                ++i;
                continue;
            }
            const Directive d = parse(i);
            convert(out, d);
        }
        return out.take();
    }

private:
    // A number or "*" at i; -1 when there is neither.
    int number(qsizetype& i) {
        if (i < size_ && p_[i] == u'*')
            return (++i, starArgument());
        qsizetype start = i;
        std::int64_t n = 0;
        while (i < size_ && p_[i] >= u'0' && p_[i] <= u'9') {
            n = n * 10 + (p_[i] - u'0');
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
        if (nextArg_ >= count_)
            noArgument(fmt_);
        return args_[nextArg_++];
    }

    Directive parse(qsizetype& i) {
        Directive d;
        // The usual directive is its type alone. Only ASCII letters are
        // types: folding the others changes nothing.
        if (i < size_) {
            const auto lower = static_cast<char16_t>(p_[i] | 0x20);
            if (lower >= u'a' && lower <= u'z') {
                ++i;
                d.type = lower;
                return d;
            }
        }
        int n = number(i);
        if (i < size_ && p_[i] == u':') {
            ++i;
            if (n < 0)
                n = 0;
            d.index = n;
            nextArg_ = n;
            n = -1;
        }
        if (n < 0) {
            if (i < size_ && p_[i] == u'-') {
                d.left = true;
                ++i;
            }
            n = number(i);
        }
        d.width = n;
        if (i < size_ && p_[i] == u'.') {
            ++i;
            d.precision = std::max(number(i), 0);
        }
        if (i >= size_)
            invalidFormat(fmt_);
        // Only ASCII letters are types: folding the others changes nothing.
        const char16_t c = p_[i++];
        d.type = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        return d;
    }

    // Appends what the directive makes of its argument.
    void convert(Output& out, const Directive& d) {
        const char16_t type = d.type;
        switch (type) {
        case u'd':
        case u'u':
        case u'x':
        case u'p':
            integer(out, type, next(), d);
            return;
        case u's': {
            const FormatArg& a = next();
            if (a.kind != ArgKind::Text)
                invalidFormat(fmt_);
            if (d.width < 0 && d.precision < 0)
                out.append(a.s);
            else
                appendPadded(out, {}, 0, d.precision >= 0 ? a.s.left(d.precision) : a.s, d);
            return;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm':
            break;
        default:
            invalidFormat(fmt_);
        }
        const FormatArg& a = next();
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
            text = scientific(v, d.precision < 0 ? 15 : d.precision, settings());
            break;
        case u'f':
            text = formatFixed(v, d.precision < 0 ? 2 : d.precision, false, settings());
            break;
        case u'g':
            text = formatGeneral(v, d.precision < 0 ? 15 : std::clamp(d.precision, 1, 17), settings());
            break;
        case u'n':
            text = formatFixed(v, d.precision < 0 ? 2 : d.precision, true, settings());
            break;
        default:
            text = formatMoney(v, d.precision < 0 ? settings().CurrencyDecimals : d.precision, settings());
            break;
        }
        appendPadded(out, {}, 0, text, d);
    }

    // d, u and x: at least `precision` digits, the sign before the zeros; p:
    // the 8 (16 for a 64-bit value) hexadecimal digits of the reference.
    void integer(Output& out, char16_t type, const FormatArg& a, const Directive& d) {
        if (!isInteger(a))
            invalidFormat(fmt_);
        const bool wide = a.kind == ArgKind::Int64;
        // Below 64 bits, u, x and p show the 32-bit pattern of a negative number.
        const std::uint64_t bits = wide ? static_cast<std::uint64_t>(a.i)
                                        : static_cast<std::uint32_t>(static_cast<std::int32_t>(a.i));
        std::uint64_t magnitude = bits;
        unsigned base = 16;
        bool negative = false;
        qsizetype least = d.precision;
        switch (type) {
        case u'd':
            negative = a.i < 0;
            magnitude = negative ? -static_cast<std::uint64_t>(a.i) : static_cast<std::uint64_t>(a.i);
            base = 10;
            break;
        case u'u':
            base = 10;
            break;
        case u'x':
            break;
        default:
            least = wide ? 16 : 8;
            break;
        }
        const int digits = digitCount(magnitude, base);
        const qsizetype zeros = least > digits ? least - digits : 0;
        const qsizetype size = qsizetype(negative) + zeros + digits;
        const qsizetype spaces = d.width > size ? d.width - size : 0;
        char16_t* p = out.extend(size + spaces);
        if (!d.left)
            p = std::fill_n(p, spaces, u' ');
        if (negative)
            *p++ = u'-';
        p = std::fill_n(p, zeros, u'0');
        writeDigits(magnitude, base, p + digits, digits);
        if (d.left)
            std::fill_n(p + digits, spaces, u' ');
    }

    const FormatSettings& settings() {
        if (fs_ == nullptr)
            fs_ = &formatSettings();
        return *fs_;
    }

    const QString& fmt_;
    const char16_t* p_;
    qsizetype size_;
    const FormatSettings* fs_;
    const FormatArg* args_;
    qsizetype count_;
    qsizetype nextArg_ = 0;
};

} // namespace

QString formatText(const QString& fmt, const TVarRecArray& args, const FormatSettings& fs) {
    FormatArgs seen;
    seen.reserve(qsizetype(args.size()));
    for (const TVarRec& r : args)
        seen.push_back(classify(r));
    return Formatter(fmt, seen.constData(), seen.size(), &fs).run();
}

namespace {

// An element of Format's array as the directives see it, with the usual
// whole numbers and texts decided without the general case.
FormatArg seeElement(const Variant& v) {
    FormatArg a;
    if (v.varType() == varInteger) {
        a.kind = ArgKind::Integer;
        a.i = static_cast<std::int32_t>(v.rawInt());
        return a;
    }
    if (v.varType() == varUString) {
        a.kind = ArgKind::Text;
        a.s = v.rawString();
        return a;
    }
    return classifyElement(v);
}

QString formatVariantArgs(const QString& fmt, const Variant& args, const FormatSettings* fs) {
    int n = 0;
    if (const Variant* items = args.listElements(n)) {
        // One dimension: the elements in storage order are those by index.
        // The room for a few is left as it is: each element is written.
        alignas(FormatArg) unsigned char few[8 * sizeof(FormatArg)];
        std::vector<FormatArg> many;
        auto* seen = reinterpret_cast<FormatArg*>(few);
        if (n > 8) {
            many.resize(static_cast<std::size_t>(n));
            seen = many.data();
        }
        for (int i = 0; i < n; ++i)
            new (&seen[i]) FormatArg(seeElement(items[i]));
        return Formatter(fmt, seen, n, fs).run();
    }
    FormatArgs seen;
    if (args.isArray()) {
        const int low = args.arrayLowBound(1);
        const int high = args.arrayHighBound(1);
        for (int i = low; i <= high; ++i)
            seen.push_back(classifyElement(args.arrayElement(i)));
    }
    return Formatter(fmt, seen.constData(), seen.size(), fs).run();
}

} // namespace

QString formatText(const QString& fmt, const Variant& args) {
    return formatVariantArgs(fmt, args, nullptr);
}

QString formatText(const QString& fmt, const Variant& args, const FormatSettings& fs) {
    return formatVariantArgs(fmt, args, &fs);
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
