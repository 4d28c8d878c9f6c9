/*
 * Formats a number by a picture of up to three ';'-separated sections for positive, negative and
 * zero values. formatFloatPicture chooses the section, analyse turns it into tokens and
 * placeholder counts, decimalOf writes the value's decimal digits as strings, and render rounds
 * those strings in fixed or scientific form before walking the tokens to write digits, separators
 * and literal text. All rounding works on the digit strings, half away from zero, after one
 * conversion to 17 significant digits.
 */
#include "engine/builtins/FloatPicture.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace mb {

namespace {

// One element of a section.
struct Token {
    enum Kind { Digit, Point, Exponent, Literal } kind;
    QChar ch;          // Digit: '0' or '#'; Exponent: 'E' or 'e'
    bool plus = false; // Exponent: "+" form
    int expDigits = 0; // Exponent: least number of digits
    QString text;      // Literal
};

struct Section {
    std::vector<Token> tokens;
    int intPlaces = 0;   // placeholders before the decimal point
    int intRequired = 0; // from the first '0' before the point
    int decPlaces = 0;   // placeholders after the point
    int decRequired = 0; // up to the last '0' after the point
    bool thousands = false;
    bool scientific = false;
};

// Quoted text keeps its ';' and its quote marks, which analyse later reads as literal delimiters;
// an unclosed quote runs to the end of the picture.
std::vector<QString> splitSections(const QString& picture) {
    std::vector<QString> sections(1);
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

Section analyse(const QString& s) {
    Section sec;
    bool afterPoint = false;
    qsizetype i = 0;
    // Adjacent literal characters merge into a single token.
    auto literal = [&](const QString& text) {
        if (!sec.tokens.empty() && sec.tokens.back().kind == Token::Literal)
            sec.tokens.back().text += text;
        else
            sec.tokens.push_back({Token::Literal, QChar(), false, 0, text});
    };
    while (i < s.size()) {
        QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the section as literal text.
            qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                end = s.size();
            literal(s.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // After an exponent, '0' and '#' fall through to literal text.
        if ((c == u'0' || c == u'#') && !sec.scientific) {
            sec.tokens.push_back({Token::Digit, c, false, 0, {}});
            if (afterPoint) {
                ++sec.decPlaces;
                if (c == u'0')
                    sec.decRequired = sec.decPlaces;
            } else {
                ++sec.intPlaces;
                if (c == u'0' && sec.intRequired == 0)
                    sec.intRequired = -sec.intPlaces; // position of the first '0', fixed below
            }
            ++i;
            continue;
        }
        if (c == u'.' && !afterPoint && !sec.scientific) {
            afterPoint = true;
            sec.tokens.push_back({Token::Point, c, false, 0, {}});
            ++i;
            continue;
        }
        if (c == u'.' || (c == u',' && afterPoint)) {
            ++i; // a second point, or a comma among the decimals, means nothing
            continue;
        }
        if (c == u',') {
            // A ',' anywhere before the point turns grouping on; its position does not matter.
            sec.thousands = true;
            ++i;
            continue;
        }
        // An 'E' not followed by a sign is literal text; "0.0E+00" gives an Exponent token with
        // expDigits 2.
        if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-') &&
            !sec.scientific) {
            Token t{Token::Exponent, c, s[i + 1] == u'+', 0, {}};
            i += 2;
            while (i < s.size() && s[i] == u'0') {
                ++t.expDigits;
                ++i;
            }
            sec.tokens.push_back(t);
            sec.scientific = true; // later digits are literal text
            continue;
        }
        literal(QString(c));
        ++i;
    }
    if (sec.intRequired < 0)
        sec.intRequired = sec.intPlaces + sec.intRequired + 1;
    return sec;
}

// The value's decimal digits: the integral part (no leading zeros, empty for
// zero) and the fraction, from 17 significant digits.
struct Decimal {
    std::string intPart;
    std::string frac;
    int exponent = 0; // of the first significant digit
    bool zero = true;
};

Decimal decimalOf(double absValue) {
    Decimal d;
    if (absValue == 0)
        return d;
    char buf[64];
    // Precision 16 in scientific form gives 17 significant digits: 1234.5 becomes
    // "1.2345000000000000e+03", exponent 3.
    auto res = std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific, 16);
    std::string s(buf, res.ptr);
    std::size_t e = s.find('e');
    d.exponent = std::atoi(s.c_str() + e + 1);
    std::string m;
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            m += s[i];
    d.zero = false;
    // For 1234.5, point is 4: intPart "1234" and frac the remaining 13 digits "5000000000000". A
    // value below 1 gets leading zeros in frac instead, one fewer than the negated exponent.
    const int point = d.exponent + 1; // digits before the point
    if (point <= 0) {
        d.frac = std::string(static_cast<std::size_t>(-point), '0') + m;
    } else if (point >= static_cast<int>(m.size())) {
        d.intPart = m + std::string(static_cast<std::size_t>(point) - m.size(), '0');
    } else {
        d.intPart = m.substr(0, static_cast<std::size_t>(point));
        d.frac = m.substr(static_cast<std::size_t>(point));
    }
    return d;
}

// Adds one unit in the last place of a digit string; true when it carried
// out of the first digit.
bool increment(std::string& digits) {
    // Walks from the last digit, turning nines into zeros while the carry goes on; an empty string
    // returns true at once.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

// Rounds to `decimals` fraction digits, half away from zero.
void roundFixed(Decimal& d, int decimals) {
    const std::size_t n = static_cast<std::size_t>(decimals);
    // Only the first dropped digit decides: 0.125 to 2 places has frac "125…", the '5' rounds "12"
    // up to "13".
    const bool up = d.frac.size() > n && d.frac[n] >= '5';
    d.frac.resize(n, '0');
    if (up && increment(d.frac)) {
        // A carry out of the fraction goes into intPart; an empty intPart (value below 1) becomes
        // "1", and a carry out of its first digit adds a leading '1', so 9.996 to 2 places gives
        // intPart "10".
        if (increment(d.intPart) || d.intPart.empty())
            d.intPart.insert(d.intPart.begin(), '1');
    }
    while (!d.intPart.empty() && d.intPart[0] == '0')
        d.intPart.erase(0, 1);
}

bool allZero(const std::string& s) {
    return s.find_first_not_of('0') == std::string::npos;
}

// Mantissa digits (intPlaces before the point, decPlaces after) and exponent
// for the scientific form.
void roundScientific(Decimal& d, int intPlaces, int decPlaces, int& exponent) {
    const int digits = intPlaces + decPlaces;
    std::string m = d.intPart + d.frac;
    std::size_t first = m.find_first_not_of('0');
    // A value with no nonzero digit fills every place with zeros and gets exponent 0.
    if (first == std::string::npos) {
        d.intPart = std::string(static_cast<std::size_t>(intPlaces), '0');
        d.frac = std::string(static_cast<std::size_t>(decPlaces), '0');
        exponent = 0;
        return;
    }
    m.erase(0, first);
    // The exponent is set so intPlaces digits stand before the point: 1234.5 with "00.0E+0" gets
    // exponent 3 - 1 = 2 and mantissa "12" and "3".
    exponent = d.exponent - (intPlaces - 1);
    const bool up = static_cast<int>(m.size()) > digits && m[static_cast<std::size_t>(digits)] >= '5';
    m.resize(static_cast<std::size_t>(digits), '0');
    // A carry out of every digit, as 9.96 kept to two digits, turns "99" into "100", trimmed back
    // to "10", and raises the exponent by one.
    if (up && increment(m)) {
        m.insert(m.begin(), '1');
        m.pop_back();
        ++exponent;
    }
    d.intPart = m.substr(0, static_cast<std::size_t>(intPlaces));
    d.frac = m.substr(static_cast<std::size_t>(intPlaces));
}

QString render(const Section& sec, Decimal d, bool minus, const FormatSettings& fs) {
    int exponent = 0;
    // The scientific form always keeps at least one integral digit, even with no placeholder
    // before the point.
    const int intPlaces = sec.scientific ? std::max(sec.intPlaces, 1) : sec.intPlaces;
    if (sec.scientific)
        roundScientific(d, intPlaces, sec.decPlaces, exponent);
    else
        roundFixed(d, sec.decPlaces);

    // Integral digits: padded to the required places; without placeholders
    // before the point, the integral part still shows when it is not zero.
    std::string intDigits = d.intPart;
    if (sec.scientific) {
        // The scientific mantissa loses leading zeros down to intRequired, always keeping at least
        // one digit.
        while (intDigits.size() > 1 && intDigits[0] == '0' &&
               static_cast<int>(intDigits.size()) > sec.intRequired)
            intDigits.erase(0, 1);
    } else if (static_cast<int>(intDigits.size()) < sec.intRequired) {
        // The fixed form pads with zeros up to intRequired: 0.5 with "00.0" pads the empty intPart
        // to "00", giving "00.5".
        intDigits.insert(0, static_cast<std::size_t>(sec.intRequired) - intDigits.size(), '0');
    }
    std::string frac = d.frac;
    // Trailing zeros beyond decRequired are dropped, so "0.0#" shows 1.5 as "1.5" and 1.25 as
    // "1.25".
    while (static_cast<int>(frac.size()) > sec.decRequired && frac.back() == '0')
        frac.pop_back();

    QString out;
    if (minus)
        out += u'-';
    const int total = static_cast<int>(intDigits.size());
    const int intTokens = sec.intPlaces;
    int intSeen = 0, fracSeen = 0;
    bool inFraction = false;
    // Writes digits from..to and, with grouping on, a thousand separator after each digit that has
    // a nonzero multiple of three digits still to its right.
    auto emitInt = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            out += QLatin1Char(intDigits[static_cast<std::size_t>(k)]);
            const int left = total - k - 1;
            if (sec.thousands && left > 0 && left % 3 == 0 && !fs.ThousandSeparator.isNull())
                out += fs.ThousandSeparator;
        }
    };
    if (intTokens == 0)
        emitInt(0, total); // no integral placeholders: the digits go first
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Digit:
            if (!inFraction) {
                // Placeholder k stands for digit total - intTokens + k; the
                // first one also takes any digits beyond the placeholders.
                const int at = total - intTokens + intSeen;
                // Example: 12345 with "#,##0" has total 5 and four placeholders; the first writes
                // digits 0 and 1, the rest 2, 3 and 4, giving "12,345". With fewer digits than
                // placeholders, the leading ones get negative positions and write nothing.
                emitInt(intSeen == 0 ? 0 : std::max(at, 0), std::max(at + 1, 0));
                ++intSeen;
            } else if (fracSeen < static_cast<int>(frac.size())) {
                out += QLatin1Char(frac[static_cast<std::size_t>(fracSeen++)]);
            }
            break;
        case Token::Point:
            inFraction = true;
            // The decimal separator appears only when at least one fraction digit remains.
            if (!frac.empty())
                out += fs.DecimalSeparator;
            break;
        case Token::Exponent: {
            inFraction = true;
            // Stops any further fraction digits after the exponent; later placeholders are already
            // literal text.
            fracSeen = static_cast<int>(frac.size());
            out += t.ch;
            if (exponent < 0)
                out += u'-';
            else if (t.plus)
                out += u'+';
            // expDigits sets the least width: exponent 2 under "E+00" gives "E+02".
            out += QString::number(std::abs(exponent)).rightJustified(t.expDigits, u'0');
            break;
        }
        case Token::Literal:
            out += t.text;
            break;
        }
    }
    return out;
}

} // namespace

QString formatFloatPicture(const QString& picture, double value, const FormatSettings& fs) {
    // An empty picture, NaN or infinity falls back to general format with 15 digits.
    if (picture.isEmpty() || !std::isfinite(value))
        return formatGeneral(value, 15, fs);
    const std::vector<QString> sections = splitSections(picture);
    const bool negative = value < 0;
    const Decimal digits = decimalOf(std::fabs(value));

    // True when the value rounds to zero under a section's places; 0.004 under "0.00" does, and
    // that picks the zero section.
    auto isZeroIn = [&](const Section& sec) {
        Decimal d = digits;
        int exponent = 0;
        if (sec.scientific)
            roundScientific(d, std::max(sec.intPlaces, 1), sec.decPlaces, exponent);
        else
            roundFixed(d, sec.decPlaces);
        return allZero(d.intPart) && allZero(d.frac);
    };

    // A negative value uses its own section only when a non-empty second one exists; otherwise it
    // uses the first and render adds the '-'.
    const bool ownNegative = negative && sections.size() >= 2 && !sections[1].isEmpty();
    const QString& chosen = ownNegative ? sections[1] : sections[0];
    // An empty chosen section, as the first of ";0" for a positive value, falls back to general
    // format.
    if (chosen.isEmpty())
        return formatGeneral(value, 15, fs);
    Section sec = analyse(chosen);
    if (isZeroIn(sec)) {
        if (sections.size() >= 3 && !sections[2].isEmpty())
            return render(analyse(sections[2]), Decimal(), false, fs);
        // Without a zero section, the value's own digits, which round to zero, are rendered
        // without a sign: -0.001 under "0.00" gives "0.00".
        return render(sec, digits, false, fs);
    }
    // The '-' is added only when the first section serves a negative value; a negative section
    // writes any sign itself as literal text.
    return render(sec, digits, negative && !ownNegative, fs);
}

} // namespace mb
