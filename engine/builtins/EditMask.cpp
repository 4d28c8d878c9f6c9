/*
 * Lays a value into an edit mask in three passes: the mask text is split into fields and parsed
 * into one element per output character, the value's characters are assigned to the places that
 * take them, and each element is then written as its literal, the typed character with its case
 * change, or the blank. The markers '!', '>', '<' and '<>' make no element; they only set state
 * for what follows.
 */
#include "engine/builtins/EditMask.h"

#include <vector>

namespace mb {

namespace {

enum class Place : std::uint8_t { Literal, Letter, AlphaNum, AnyChar, Digit, DigitOrSign };
enum class CaseChange : std::uint8_t { None, Upper, Lower };

struct MaskElement {
    Place place = Place::Literal;
    QChar literal;
    CaseChange caseChange = CaseChange::None;
};

struct ParsedMask {
    std::vector<MaskElement> elements;
    bool fromRight = false;
    bool literalsInValue = true;
    QChar blank = u'_';
};

// Splits at ";" that no backslash escapes.
std::vector<QString> splitFields(const QString& editMask) {
    // Starts with one empty field, so a mask without ';' gives one field and a trailing ';' an
    // empty last one. An escaped pair is kept whole, backslash included, for parseMask to read.
    std::vector<QString> fields(1);
    for (qsizetype i = 0; i < editMask.size(); ++i) {
        QChar c = editMask[i];
        if (c == u'\\' && i + 1 < editMask.size()) {
            fields.back() += c;
            fields.back() += editMask[++i];
        } else if (c == u';') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

ParsedMask parseMask(const QString& editMask, const FormatSettings& fs) {
    ParsedMask m;
    std::vector<QString> fields = splitFields(editMask);
    if (fields.size() >= 2)
        m.literalsInValue = fields[1] != QStringLiteral("0");
    if (fields.size() >= 3 && !fields[2].isEmpty())
        m.blank = fields[2][0];
    const QString& mask = fields[0];
    CaseChange caseChange = CaseChange::None;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        QChar c = mask[i];
        MaskElement e;
        switch (c.unicode()) {
        case '!':
            // '!' applies to the whole mask wherever it stands.
            m.fromRight = true;
            continue;
        case '>':
            caseChange = CaseChange::Upper;
            continue;
        case '<':
            // '<' directly followed by '>' is the "<>" pair that clears the case change.
            if (i + 1 < mask.size() && mask[i + 1] == u'>') {
                ++i;
                caseChange = CaseChange::None;
            } else {
                caseChange = CaseChange::Lower;
            }
            continue;
        case '\\':
            // A trailing backslash with nothing after it becomes a literal backslash.
            e.literal = i + 1 < mask.size() ? mask[++i] : c;
            break;
        case 'L':
        case 'l':
            e.place = Place::Letter;
            break;
        case 'A':
        case 'a':
            e.place = Place::AlphaNum;
            break;
        case 'C':
        case 'c':
            e.place = Place::AnyChar;
            break;
        case '0':
        case '9':
            e.place = Place::Digit;
            break;
        case '#':
            e.place = Place::DigitOrSign;
            break;
        case '_':
            // A '_' in the mask is a literal space, unrelated to the blank character of the third
            // field.
            e.literal = u' ';
            break;
        case ':':
            e.literal = fs.TimeSeparator;
            break;
        case '/':
            e.literal = fs.DateSeparator;
            break;
        default:
            e.literal = c;
            break;
        }
        // Literals carry the case change too, but only placeholders apply it.
        e.caseChange = caseChange;
        m.elements.push_back(e);
    }
    return m;
}

bool fits(Place place, QChar c) {
    switch (place) {
    case Place::Letter:
        return c.isLetter();
    case Place::AlphaNum:
        return c.isLetterOrNumber();
    case Place::AnyChar:
        return c != u' ';
    case Place::Digit:
        return c.isDigit();
    case Place::DigitOrSign:
        return c.isDigit() || c == u'+' || c == u'-';
    case Place::Literal:
        break;
    }
    return false;
}

} // namespace

QString formatMaskText(const QString& editMask, const QString& value, const FormatSettings& fs) {
    const ParsedMask m = parseMask(editMask, fs);
    // The places that take characters of Value.
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < m.elements.size(); ++i)
        if (m.literalsInValue || m.elements[i].place != Place::Literal)
            places.push_back(i);
    // With "!", a short Value fills the last places.
    std::size_t first = 0;
    // Example: 5 places and the value "12" give first = 3, so the value lands in places 3 and 4
    // and places 0 to 2 stay empty.
    if (m.fromRight && static_cast<std::size_t>(value.size()) < places.size())
        first = places.size() - static_cast<std::size_t>(value.size());

    // A null QChar marks a place the value did not reach.
    std::vector<QChar> typed(m.elements.size(), QChar());
    for (std::size_t k = first; k < places.size(); ++k) {
        const std::size_t from = k - first;
        // Value characters beyond the last place are dropped.
        if (from < static_cast<std::size_t>(value.size()))
            typed[places[k]] = value[static_cast<qsizetype>(from)];
    }

    QString out;
    out.reserve(static_cast<qsizetype>(m.elements.size()));
    for (std::size_t i = 0; i < m.elements.size(); ++i) {
        const MaskElement& e = m.elements[i];
        if (e.place == Place::Literal) {
            // Literals always come from the mask, even where the value put a character at their
            // position.
            out += e.literal;
            continue;
        }
        QChar c = typed[i];
        // A place the value did not reach and a character the place refuses both show the blank,
        // so the output has exactly one character per element.
        if (c.isNull() || !fits(e.place, c)) {
            out += m.blank;
            continue;
        }
        if (e.caseChange == CaseChange::Upper)
            c = c.toUpper();
        else if (e.caseChange == CaseChange::Lower)
            c = c.toLower();
        out += c;
    }
    return out;
}

} // namespace mb
