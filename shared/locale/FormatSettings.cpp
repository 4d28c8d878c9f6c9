/*
 * Builds the FormatSettings that the text conversions read. The constructor fills English day and
 * month names. fromCurrentLocale then overwrites fields from the C library's current locale,
 * category by category, and translates its strftime date and time formats into the picture syntax
 * that formatDateTime reads. A process-wide instance is created from the locale on the first call
 * to formatSettings and can be replaced or dropped, with one mutex guarding it. formatFixed and
 * formatGeneral render doubles with the settings' decimal and thousand separators.
 */
#include "shared/locale/FormatSettings.h"

#include <QStringDecoder>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <memory>
#include <mutex>

namespace mb {

namespace {

// Index 0 is Sunday, matching dayOfWeek's 1 for Sunday and the ABDAY_1/DAY_1 order used below.
const std::array<const char16_t*, 7> kShortDays = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const std::array<const char16_t*, 7> kLongDays = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                  u"Thursday", u"Friday", u"Saturday"};
const std::array<const char16_t*, 12> kShortMonths = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const std::array<const char16_t*, 12> kLongMonths = {u"January",   u"February", u"March",    u"April",
                                                     u"May",       u"June",     u"July",     u"August",
                                                     u"September", u"October",  u"November", u"December"};

// A null name and the C, POSIX and C.* locales leave the English defaults untouched, so a C.UTF-8
// process keeps English names.
bool isCLocaleName(const char* name) {
    if (name == nullptr)
        return true;
    return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
}

// Texts from nl_langinfo/localeconv come in the locale's code set.
class LocaleText {
public:
    // A decoder is made only for a non-empty code set other than the exact name UTF-8, and it is
    // dropped when QStringDecoder does not know the code set; without one, bytes are read as
    // UTF-8.
    LocaleText() {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset != nullptr && *codeset != '\0' && std::strcmp(codeset, "UTF-8") != 0)
            decoder_ = std::make_unique<QStringDecoder>(codeset);
        if (decoder_ && !decoder_->isValid())
            decoder_.reset();
    }
    QString operator()(const char* bytes) const {
        // Null input gives an empty string, which the callers treat as no value.
        if (bytes == nullptr)
            return {};
        if (decoder_)
            return decoder_->decode(QByteArrayView(bytes));
        return QString::fromUtf8(bytes);
    }

private:
    std::unique_ptr<QStringDecoder> decoder_;
};

// glibc's flags and modifiers between "%" and the conversion letter (%-d, %Ey).
bool isStrftimeModifier(char16_t c) {
    return c == u'-' || c == u'_' || c == u'0' || c == u'^' || c == u'#' || c == u'E' || c == u'O';
}

bool isPictureLetter(QChar c) {
    // Letters with a meaning in a date picture must be quoted when literal.
    return c.isLetter();
}

// Maps one literal strftime character into picture syntax. In a date picture the locale's
// separator becomes /, and in a time picture it becomes :, so formatInto writes the settings'
// separator back. Other characters the formatter would interpret are wrapped in double quotes. A
// double quote itself goes in single quotes, because a quoted run ends at its own quote character.
// For example, %d.%m.%Y with separator . becomes dd/mm/yyyy.
void appendLiteral(QString& out, QChar c, QChar dateSep, QChar timeSep, bool timePart) {
    if (!timePart && c == dateSep) {
        out += u'/';
    } else if (timePart && c == timeSep) {
        out += u':';
    } else if (c == u'/' || c == u':' || c == u'"' || c == u'\'' || isPictureLetter(c)) {
        if (c == u'"')
            out += QStringLiteral("'\"'");
        else
            out += u'"' + QString(c) + u'"';
    } else {
        out += c;
    }
}

} // namespace

namespace detail {

// Conversions with no picture equivalent, such as zone names, are dropped, and the final trim
// removes the spaces they leave at the ends. A % as the last character is kept as a literal.
QString pictureFromStrftime(const QString& fmt, QChar dateSep, QChar timeSep, bool timePart) {
    QString out;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        QChar c = fmt[i];
        if (c != u'%' || i + 1 >= fmt.size()) {
            appendLiteral(out, c, dateSep, timeSep, timePart);
            continue;
        }
        QChar f = fmt[++i];
        // Skip glibc flag and width modifiers (%-d, %_H, %Ey, %Od).
        while (isStrftimeModifier(f.unicode()) && i + 1 < fmt.size())
            f = fmt[++i];
        switch (f.unicode()) {
        case 'd':
            out += QStringLiteral("dd");
            break;
        case 'e':
            out += u'd';
            break;
        case 'm':
            out += QStringLiteral("mm");
            break;
        case 'y':
            out += QStringLiteral("yy");
            break;
        case 'Y':
        case 'G':
            out += QStringLiteral("yyyy");
            break;
        case 'b':
        case 'h':
            out += QStringLiteral("mmm");
            break;
        case 'B':
            out += QStringLiteral("mmmm");
            break;
        case 'a':
            out += QStringLiteral("ddd");
            break;
        case 'A':
            out += QStringLiteral("dddd");
            break;
        case 'H':
            out += QStringLiteral("hh");
            break;
        case 'k':
            out += u'h';
            break;
        case 'I':
            out += QStringLiteral("hh");
            break;
        case 'l':
            out += u'h';
            break;
        case 'M':
            out += QStringLiteral("nn");
            break;
        case 'S':
            out += QStringLiteral("ss");
            break;
        case 'p':
        case 'P':
            out += QStringLiteral("ampm");
            break;
        // Here / and : stand for the settings' separators, so %F shows with the date separator
        // rather than a literal -.
        case 'D':
            out += QStringLiteral("mm/dd/yy");
            break;
        case 'F':
            out += QStringLiteral("yyyy/mm/dd");
            break;
        case 'T':
            out += QStringLiteral("hh:nn:ss");
            break;
        case 'R':
            out += QStringLiteral("hh:nn");
            break;
        case 'r':
            out += QStringLiteral("hh:nn:ss ampm");
            break;
        case 'n':
        case 't':
            out += u' ';
            break;
        case '%':
            out += u'%';
            break;
        default:
            break; // time zone names and the like have no place in these formats
        }
    }
    return out.trimmed();
}

// Returns the first ASCII character other than a space that is not part of a conversion: %d.%m.%Y
// gives . and %Y-%m-%d gives -. Bytes of 0x80 and above, such as parts of multibyte characters,
// are passed over. With null input or no candidate, fallback is returned.
QChar separatorOf(const char* fmt, QChar fallback) {
    if (fmt == nullptr)
        return fallback;
    for (const char* p = fmt; *p != '\0'; ++p) {
        if (*p == '%') {
            // Modifiers are skipped as in pictureFromStrftime; the loop's increment then steps
            // over the conversion letter.
            ++p;
            while (isStrftimeModifier(static_cast<unsigned char>(*p)) && p[1] != '\0')
                ++p;
            if (*p == '\0')
                break;
            continue;
        }
        if (*p != ' ' && static_cast<unsigned char>(*p) < 0x80)
            return QChar(QLatin1Char(*p));
    }
    return fallback;
}

} // namespace detail

namespace {

using detail::pictureFromStrftime;
using detail::separatorOf;

// Expands a strftime format's composite conversions so the separator scan sees them.
QByteArray expandComposite(const char* fmt) {
    // Without this a format of just %F would show no literal separator, and separatorOf would
    // return the fallback / instead of -.
    QByteArray s(fmt != nullptr ? fmt : "");
    s.replace("%D", "%m/%d/%y");
    s.replace("%F", "%Y-%m-%d");
    s.replace("%T", "%H:%M:%S");
    s.replace("%R", "%H:%M");
    s.replace("%r", "%I:%M:%S %p");
    return s;
}

// Removes :ss together with its separator, so hh:nn:ss ampm becomes hh:nn ampm. This works for any
// locale separator because appendLiteral already turned it into :. When the seconds follow some
// other character, every ss is removed and that character stays.
QString withoutSeconds(const QString& longTime) {
    QString s = longTime;
    qsizetype at = s.indexOf(QStringLiteral(":ss"));
    if (at >= 0)
        s.remove(at, 3);
    else
        s.remove(QStringLiteral("ss"));
    return s.trimmed();
}

// Guards gSettings in formatSettings, setFormatSettings and resetFormatSettings.
std::mutex gMutex;
// Null until first needed, and again after resetFormatSettings.
std::unique_ptr<FormatSettings> gSettings;

} // namespace

// English names, so english() and a C locale produce the same tables.
FormatSettings::FormatSettings() {
    for (int i = 0; i < 7; ++i) {
        ShortDayNames[i] = QString::fromUtf16(kShortDays[i]);
        LongDayNames[i] = QString::fromUtf16(kLongDays[i]);
    }
    for (int i = 0; i < 12; ++i) {
        ShortMonthNames[i] = QString::fromUtf16(kShortMonths[i]);
        LongMonthNames[i] = QString::fromUtf16(kLongMonths[i]);
    }
}

FormatSettings FormatSettings::english() {
    return FormatSettings();
}

// Each category is queried on its own with setlocale(..., nullptr), which reads the current
// setting without changing it, so a numeric locale can apply while time stays at C.
FormatSettings FormatSettings::fromCurrentLocale() {
    FormatSettings fs;
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    const char* time = std::setlocale(LC_TIME, nullptr);
    const char* monetary = std::setlocale(LC_MONETARY, nullptr);
    LocaleText text;

    if (!isCLocaleName(numeric)) {
        QString dec = text(nl_langinfo(RADIXCHAR));
        if (!dec.isEmpty())
            fs.DecimalSeparator = dec[0];
        QString thou = text(nl_langinfo(THOUSEP));
        // A locale without a grouping character leaves ThousandSeparator null, which appendGrouped
        // treats as no grouping.
        fs.ThousandSeparator = thou.isEmpty() ? QChar() : thou[0];
    }

    if (!isCLocaleName(time)) {
        // Composites are expanded before both the separator scan and the translation.
        QByteArray dateFmt = expandComposite(nl_langinfo(D_FMT));
        QByteArray timeFmt = expandComposite(nl_langinfo(T_FMT));
        fs.DateSeparator = separatorOf(dateFmt.constData(), u'/');
        fs.TimeSeparator = separatorOf(timeFmt.constData(), u':');
        fs.ShortDateFormat =
            pictureFromStrftime(text(dateFmt.constData()), fs.DateSeparator, fs.TimeSeparator, false);
        // Two-digit years lose information in every text that is read back.
        if (!fs.ShortDateFormat.contains(QStringLiteral("yyyy")))
            fs.ShortDateFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        // The long date is the weekday name, a comma and the short date, as in dddd, dd/mm/yyyy.
        fs.LongDateFormat = QStringLiteral("dddd, ") + fs.ShortDateFormat;
        fs.LongTimeFormat =
            pictureFromStrftime(text(timeFmt.constData()), fs.DateSeparator, fs.TimeSeparator, true);
        // A time format that translates to nothing falls back to hh:nn:ss.
        if (fs.LongTimeFormat.isEmpty())
            fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
        fs.ShortTimeFormat = withoutSeconds(fs.LongTimeFormat);
        QString am = text(nl_langinfo(AM_STR));
        QString pm = text(nl_langinfo(PM_STR));
        // The markers are replaced both or neither, so a locale with empty strings keeps the
        // defaults.
        if (!am.isEmpty() && !pm.isEmpty()) {
            fs.TimeAMString = am;
            fs.TimePMString = pm;
        }
        // In POSIX, ABDAY_1 and DAY_1 are Sunday, in the same order as the English tables.
        for (int i = 0; i < 7; ++i) {
            fs.ShortDayNames[i] = text(nl_langinfo(static_cast<nl_item>(ABDAY_1 + i)));
            fs.LongDayNames[i] = text(nl_langinfo(static_cast<nl_item>(DAY_1 + i)));
        }
        for (int i = 0; i < 12; ++i) {
            fs.ShortMonthNames[i] = text(nl_langinfo(static_cast<nl_item>(ABMON_1 + i)));
            fs.LongMonthNames[i] = text(nl_langinfo(static_cast<nl_item>(MON_1 + i)));
        }
    }

    if (!isCLocaleName(monetary)) {
        const lconv* lc = std::localeconv();
        if (lc != nullptr) {
            QString symbol = text(lc->currency_symbol);
            if (!symbol.isEmpty()) {
                fs.CurrencyString = symbol;
                // Only the value 1 counts as true, so CHAR_MAX, which means unspecified, reads as
                // false.
                bool precedes = lc->p_cs_precedes == 1;
                bool spaced = lc->p_sep_by_space == 1;
                fs.CurrencyFormat = precedes ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
                fs.NegCurrFormat = precedes ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
            }
            // frac_digits is CHAR_MAX when the locale leaves it unspecified; the range check keeps
            // the default then.
            if (lc->frac_digits >= 0 && lc->frac_digits <= 18)
                fs.CurrencyDecimals = lc->frac_digits;
        }
    }
    return fs;
}

// Builds the instance from the locale on the first call. The returned reference points into the
// stored object, which setFormatSettings replaces and resetFormatSettings destroys.
const FormatSettings& formatSettings() {
    std::lock_guard lock(gMutex);
    if (!gSettings)
        gSettings = std::make_unique<FormatSettings>(FormatSettings::fromCurrentLocale());
    return *gSettings;
}

void setFormatSettings(const FormatSettings& settings) {
    std::lock_guard lock(gMutex);
    // Stores a copy; later formatSettings calls return it instead of reading the locale.
    gSettings = std::make_unique<FormatSettings>(settings);
}

void resetFormatSettings() {
    std::lock_guard lock(gMutex);
    // The next formatSettings call reads the locale again.
    gSettings.reset();
}

namespace {

QString nonFinite(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

void appendGrouped(QString& out, const char* digits, std::size_t count, QChar thousands) {
    for (std::size_t i = 0; i < count; ++i) {
        // Puts the separator before each digit whose number of remaining digits is a multiple of
        // three, so 1234567 becomes 1,234,567; a null separator adds nothing.
        if (i > 0 && !thousands.isNull() && (count - i) % 3 == 0)
            out += thousands;
        out += QLatin1Char(digits[i]);
    }
}

} // namespace

// Rounds half away from zero on the exact decimal value. A double has at most 1074 fractional
// digits, so 1100 fixed digits are its full expansion and the digit after the kept ones decides.
// For two decimals, 0.125 gives 0.13, while 2.675, stored as 2.67499..., gives 2.67. A result that
// rounds to all zeros, such as -0.001 to two decimals, prints without a minus sign.
QString formatFixed(double value, int decimals, bool thousands, const FormatSettings& fs) {
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = std::clamp(decimals, 0, 18);
    // The exact decimal expansion of the double, so that a tie is a real tie.
    constexpr int kExact = 1100;
    std::array<char, 1500> buf;
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed,
                             kExact);
    std::string digits(buf.data(), res.ptr);
    std::size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1, static_cast<std::size_t>(decimals));
    // decimals is at most 18 and 1100 fractional digits are written, so this index is inside the
    // string.
    bool roundUp = digits[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
    std::string all = intPart + frac;
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        // The carry can add a digit: 99.5 with no decimals turns 99 into 00 and then 100.
        while (i >= 0 && all[static_cast<std::size_t>(i)] == '9') {
            all[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[static_cast<std::size_t>(i)];
    }
    // The carry may have lengthened all, so the integer length is recomputed from the kept
    // decimals.
    std::size_t intLen = all.size() - static_cast<std::size_t>(decimals);
    bool zero = all.find_first_not_of('0') == std::string::npos;
    QString out;
    if (value < 0 && !zero)
        out += u'-';
    appendGrouped(out, all.data(), intLen, thousands ? fs.ThousandSeparator : QChar());
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        for (std::size_t i = intLen; i < all.size(); ++i)
            out += QLatin1Char(all[i]);
    }
    return out;
}

// Renders up to precision significant digits in the manner of printf %G, with the settings'
// decimal separator and no sign or padding on a positive exponent. Zero, including -0, returns 0
// before the scientific form is taken apart.
QString formatGeneral(double value, int precision, const FormatSettings& fs) {
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    precision = std::clamp(precision, 1, 17);
    std::array<char, 64> buf;
    // With precision - 1 digits after the point, the scientific form rounds to precision
    // significant digits and reports the exponent after rounding: 9.99 at precision 2 becomes
    // 1.0e+01, exponent 1.
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                             std::chars_format::scientific, precision - 1);
    std::string s(buf.data(), res.ptr);
    std::size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa;
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            mantissa += s[i];
    // Trailing zeros are dropped, but at least one digit is left.
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    QString out;
    if (value < 0)
        out += u'-';
    // Exponent form is used when the integer part needs more digits than the precision, or when
    // the value is below 0.0001. At precision 15, 1e20 gives 1E20 and 0.00001234 gives 1.234E-5.
    if (exponent >= precision || exponent < -4) {
        out += QLatin1Char(mantissa[0]);
        if (mantissa.size() > 1) {
            out += fs.DecimalSeparator;
            out += QLatin1String(mantissa.data() + 1, static_cast<qsizetype>(mantissa.size() - 1));
        }
        out += u'E';
        out += QString::number(exponent);
        return out;
    }
    // 0.001234 has exponent -3 and gets two zeros after the 0 and the separator.
    if (exponent < 0) {
        out += u'0';
        out += fs.DecimalSeparator;
        out += QString(-exponent - 1, u'0');
        out += QLatin1String(mantissa.data(), static_cast<qsizetype>(mantissa.size()));
        return out;
    }
    std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    // Integers are filled with zeros: the 9.99 example has mantissa 1 and two integer digits,
    // giving 10, while 1234.5 at precision 15 splits into 1234 and 5.
    if (mantissa.size() <= intDigits) {
        out += QLatin1String(mantissa.data(), static_cast<qsizetype>(mantissa.size()));
        out += QString(static_cast<qsizetype>(intDigits - mantissa.size()), u'0');
    } else {
        out += QLatin1String(mantissa.data(), static_cast<qsizetype>(intDigits));
        out += fs.DecimalSeparator;
        out +=
            QLatin1String(mantissa.data() + intDigits, static_cast<qsizetype>(mantissa.size() - intDigits));
    }
    return out;
}

} // namespace mb
