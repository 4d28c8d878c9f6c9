#pragma once

#include <QChar>
#include <QString>

#include <array>

namespace mb {

// The regional settings that the engine's value type, the built-in conversion
// functions, the run-time line and the transfer summaries format with.
//
// Date and time formats use the picture syntax of the engine's date formatting:
// d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz, ampm, "/" for
// DateSeparator, ":" for TimeSeparator, text in double or single quotes.
struct FormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u','; // a null QChar when the locale groups no digits
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 1;  // 1 "-$1", 5 "-1$", 9 "-$ 1", 8 "-1 $"
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    std::array<QString, 12> ShortMonthNames; // January first
    std::array<QString, 12> LongMonthNames;

    FormatSettings();

    // The fixed English settings used for the C and POSIX locales.
    static FormatSettings english();
    // The settings of the C library's current locale (nl_langinfo, localeconv);
    // english() when that locale is C or POSIX.
    static FormatSettings fromCurrentLocale();

    bool operator==(const FormatSettings&) const = default;
};

// The process-wide settings, read from the current C locale at the first call
// (after Qt has called setlocale). One thread at a time: set them at start-up.
const FormatSettings& formatSettings();
// Replaces the process-wide settings (tests, or a host that wants fixed values).
void setFormatSettings(const FormatSettings& settings);
// Forgets injected settings: the next formatSettings() reads the locale again.
void resetFormatSettings();

// A number with exactly `decimals` decimals (0..18), rounded half away from
// zero, with the settings' decimal separator and, when `thousands` is set,
// the thousands separator between groups of three digits.
QString formatFixed(double value, int decimals, bool thousands, const FormatSettings& fs = formatSettings());

// A number in the general format with `precision` significant digits (1..17):
// fixed notation without trailing zeros when at most `precision` digits stand
// before the decimal point and the value is at least 0.0001, else scientific
// notation such as "1.5E20" or "1E-5".
QString formatGeneral(double value, int precision, const FormatSettings& fs = formatSettings());

namespace detail {
// How fromCurrentLocale() turns a strftime format (nl_langinfo's D_FMT, T_FMT)
// into a picture: the separators become "/" and ":", literal letters are quoted.
QString pictureFromStrftime(const QString& fmt, QChar dateSep, QChar timeSep, bool timePart);
// The first character between two conversions of a strftime format that is
// not a blank; `fallback` when there is none.
QChar separatorOf(const char* fmt, QChar fallback);
} // namespace detail

} // namespace mb
