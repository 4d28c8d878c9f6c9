/*
 * Holds the text rules of the XML subset that reader, writer and elements share: escaping and
 * unescaping of attribute values, and finding an attribute in raw attribute text. It also holds
 * the checks that a name or attribute text reads back unchanged, and the errors raised for a bad
 * format, name or text. Escaping writes every special character as a decimal reference and
 * unescaping turns it back, so a value passes through both unchanged.
 */
#include "engine/xml/XmlText.h"

#include "engine/values/ScriptError.h"
#include "shared/text/LosslessUtf8.h"

#include <algorithm>
#include <cstdint>

namespace mb {

namespace {

bool needsEscape(QChar c) {
    switch (c.unicode()) {
    case 10:
    case 13:
    case '"':
    case '<':
    case '>':
    case '&':
        return true;
    default:
        return false;
    }
}

// The code of a character reference between "&#" and ";".
char32_t referenceCode(QStringView digits) {
    // An 'x' or 'X' first selects base 16, so "x41" and "65" both give 65. No digits, a foreign
    // character, or a value above 0x7FFFFFFF raises InvalidInteger with the digits as written. The
    // check after each digit keeps the 64-bit sum from overflowing.
    int base = 10;
    QStringView number = digits;
    if (!number.isEmpty() && (number.front() == QLatin1Char('x') || number.front() == QLatin1Char('X'))) {
        base = 16;
        number = number.mid(1);
    }
    if (number.isEmpty())
        raiseError(ErrorKind::InvalidInteger, digits.toString());
    std::uint64_t value = 0;
    for (QChar c : number) {
        const char16_t u = c.unicode();
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            raiseError(ErrorKind::InvalidInteger, digits.toString());
        value = value * std::uint64_t(base) + std::uint64_t(d);
        if (value > 0x7FFFFFFF)
            raiseError(ErrorKind::InvalidInteger, digits.toString());
    }
    // Codes within the integer range but above U+10FFFF are a format error instead.
    if (value > 0x10FFFF)
        raiseInvalidXmlFormat();
    return char32_t(value);
}

} // namespace

void raiseInvalidXmlFormat() {
    throw ScriptError(QStringLiteral("Invalid file format"));
}

// Copies each run of plain characters at once; e.g. `a"b` becomes `a&#34;b`. "&" itself becomes
// "&#38;", so text that already looks like a reference survives.
void appendEscapedXmlText(QString& out, QStringView text) {
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!needsEscape(c))
            continue;
        out.append(text.mid(run, i - run));
        out.append(QLatin1String("&#"));
        out.append(QString::number(c.unicode()));
        out.append(QLatin1Char(';'));
        run = i + 1;
    }
    out.append(text.mid(run));
}

QString EscapeXmlText(const QString& text) {
    bool plain = true;
    for (QChar c : text) {
        if (needsEscape(c)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    appendEscapedXmlText(out, text);
    return out;
}

QString UnescapeXmlText(QStringView text) {
    QString out;
    qsizetype run = 0;
    qsizetype i = text.indexOf(QLatin1Char('&'));
    if (i < 0)
        return text.toString();
    out.reserve(text.size());
    // A '&' that starts neither "&quot;" nor "&#" stays in the run, and the search moves on one
    // character. For "a&#60;b": i is 1, the ';' is at 5, code 60 gives '<', the run resumes at 6,
    // and out is "a<b".
    while (i >= 0) {
        qsizetype next = i + 1;
        if (text.mid(i, 6) == QLatin1String("&quot;")) {
            out.append(text.mid(run, i - run));
            out.append(QLatin1Char('"'));
            next = i + 6;
            run = next;
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('#')) {
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 2);
            if (semicolon < 0)
                break; // no reference can follow without a ";"
            const char32_t code = referenceCode(text.mid(i + 2, semicolon - i - 2));
            out.append(text.mid(run, i - run));
            // Codes above 0xFFFF need a surrogate pair, which fromUcs4 builds.
            if (code > 0xFFFF) {
                const char32_t ucs4[1] = {code};
                out.append(QString::fromUcs4(ucs4, 1));
            } else {
                out.append(QChar(char16_t(code)));
            }
            next = semicolon + 1;
            run = next;
        }
        i = text.indexOf(QLatin1Char('&'), next);
    }
    out.append(text.mid(run));
    return out;
}

QString UnescapeXmlText(const QString& text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    return UnescapeXmlText(QStringView(text));
}

qsizetype findXmlAttribute(QStringView attributes, QStringView name) {
    if (name.isEmpty())
        return -1;
    // The name is compared only where an attribute may start (the start of
    // the text or after a blank) and is followed by `="`: the first such
    // place, wherever it stands.
    const qsizetype n = name.size();
    // The bound i + n + 1 < size keeps the '=' and '"' reads in range. For `ab="1" b="2"` and the
    // name "b", i = 0 fails on '=', 1 follows 'a', and 7 matches.
    for (qsizetype i = 0; i + n + 1 < attributes.size(); ++i) {
        if (i > 0 && attributes[i - 1] != QLatin1Char(' '))
            continue;
        if (attributes[i + n] == QLatin1Char('=') && attributes[i + n + 1] == QLatin1Char('"') &&
            attributes.sliced(i, n).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringView rawXmlAttribute(QStringView attributes, QStringView name) {
    const qsizetype at = findXmlAttribute(attributes, name);
    if (at < 0)
        return {};
    // Skips the name and its `="`: for `b="2"` found at 0, the value starts at 3 and runs to the
    // quote at 4. Without a closing quote the value runs to the end.
    const qsizetype from = at + name.size() + 2;
    const qsizetype quote = attributes.indexOf(QLatin1Char('"'), from);
    return attributes.mid(from, quote < 0 ? -1 : quote - from);
}

namespace {

// Whether the text reads back from its bytes as it is; only text with
// surrogates can fail to.
bool survivesItsBytes(QStringView text) {
    const bool surrogates = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
    return !surrogates || decodeUtf8(encodeUtf8(text)) == text;
}

} // namespace

bool isXmlName(QStringView name) {
    if (name.isEmpty() || name.startsWith(u"!--"))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Besides the delimiters, C0 controls, DEL and the C1 range 0x7F to 0x9F are refused.
        if (u == u'/' || u == u'<' || u == u'>' || u == u'=' || u == u'"' || u == u'\'' || c.isSpace() ||
            u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return false;
    }
    return survivesItsBytes(name);
}

bool isXmlAttributeText(QStringView text) {
    if (text.contains(u'<') || text.contains(u'>'))
        return false;
    QStringView end = text;
    // Trailing blanks are ignored for the '/' test, so `x="1"/ ` is refused as well.
    while (end.endsWith(u' '))
        end.chop(1);
    return !end.endsWith(u'/') && survivesItsBytes(text);
}

void raiseInvalidXmlName(QStringView name) {
    // An empty name gets its own message, as there is nothing to quote.
    if (name.isEmpty())
        throw ScriptError(QStringLiteral("Invalid XML name \"\": an element or attribute needs a name"));
    throw ScriptError(QStringLiteral("Invalid XML name \"%1\": a name holds no blank, no control character "
                                     "and none of / < > = \" ', and does not start with !--")
                          .arg(name));
}

void raiseInvalidXmlAttributeText(QStringView text) {
    throw ScriptError(
        QStringLiteral("Invalid XML attribute text \"%1\": it holds no < or > and does not end in /")
            .arg(text));
}

} // namespace mb
