/*
 * Builds mail header values from script text. ParseMailAddresses splits a list at top-level commas
 * and hands each item to parseOne, which separates display name and address. FormatAddressHeader
 * turns addresses back into a folded header value through phrase, which leaves a name bare, quotes
 * it or encodes it with EncodeHeaderText. The attachment helpers derive a disposition and a
 * content type from the file name alone.
 */
#include "runner/library/MailMessage.h"

#include <QUrl>

namespace mb::library {

namespace {

// Line width past which FormatAddressHeader starts a continuation line.
constexpr qsizetype kFoldAt = 76;
// UTF-8 bytes per encoded word: 45 bytes make 60 base64 characters, and the word stays under 76.
constexpr qsizetype kWordBytes = 45;

// Only 0x20 to 0x7E count: a tab, a line break or any non-ASCII character makes the text need
// encoding.
bool isPlainAscii(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Characters that a display name may hold without quotes.
bool isAtomText(const QString& s) {
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                        QStringView(u" !#$%&'*+-/=?^_`{|}~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// The address part: control characters could start a new header or command.
QString cleanAddress(QString s) {
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return s.trimmed();
}

// Removes enclosing quotes and backslash escapes: the quoted a\"b becomes a"b. A backslash just
// before the closing quote is kept as it is; unquoted text only loses surrounding blanks.
QString unquote(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"')) {
        QString out;
        for (qsizetype i = 1; i + 1 < s.size(); ++i) {
            if (s[i] == u'\\' && i + 2 < s.size())
                ++i;
            out += s[i];
        }
        return out;
    }
    return s;
}

MailAddress parseOne(const QString& item) {
    // The last <...> outside quotes holds the address.
    qsizetype open = -1, close = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < item.size(); ++i) {
        const QChar c = item[i];
        if (c == u'\\' && quoted) {
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'<') {
            open = i;
        } else if (!quoted && c == u'>' && open >= 0) {
            close = i;
        }
    }
    // "Name <a@x>" gives name "Name" and address "a@x"; without such a pair the whole item is the
    // address, with no name.
    if (open >= 0 && close > open)
        return {unquote(item.left(open)), cleanAddress(item.mid(open + 1, close - open - 1))};
    return {QString(), cleanAddress(item)};
}

// Callers pass a non-empty name only, since front() and back() need one.
QByteArray phrase(const QString& name) {
    if (!isPlainAscii(name))
        return EncodeHeaderText(name);
    // Blanks at either end would be lost unquoted.
    if (isAtomText(name) && name.front() != u' ' && name.back() != u' ')
        return name.toLatin1();
    // Quote and backslash are escaped; every character is printable ASCII here, so the char cast
    // loses nothing.
    QByteArray q = "\"";
    for (const QChar c : name) {
        if (c == u'"' || c == u'\\')
            q += '\\';
        q += static_cast<char>(c.unicode());
    }
    return q + '"';
}

} // namespace

QList<MailAddress> ParseMailAddresses(const QString& list) {
    QList<MailAddress> out;
    QString item;
    bool quoted = false;
    // Comments nest, so they are counted; a quote inside a comment does not start quoted text.
    int angle = 0, comment = 0;
    // An item without an address is dropped, so "a@x,,b@y" gives two addresses.
    const auto flush = [&] {
        const MailAddress a = parseOne(item);
        if (!a.address.isEmpty())
            out.append(a);
        item.clear();
    };
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        // The escaped character is copied without being examined, so an escaped quote does not end
        // the quoted text.
        if (quoted && c == u'\\' && i + 1 < list.size()) {
            item += c;
            item += list[++i];
            continue;
        }
        if (c == u'"' && comment == 0)
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++comment;
        else if (!quoted && c == u')' && comment > 0)
            --comment;
        else if (!quoted && comment == 0 && c == u'<')
            ++angle;
        else if (!quoted && comment == 0 && c == u'>' && angle > 0)
            --angle;
        else if (!quoted && comment == 0 && angle == 0 && c == u',') {
            flush();
            continue;
        }
        item += c;
    }
    flush();
    return out;
}

QByteArray EncodeHeaderText(const QString& text) {
    if (isPlainAscii(text))
        return text.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype pos = 0;
    while (pos < utf8.size()) {
        // Example: 50 bytes give a 45-byte word and a 5-byte word; when byte 45 continues a
        // character, the first word ends before that character.
        qsizetype len = std::min(kWordBytes, utf8.size() - pos);
        // Never split a character: step back over continuation bytes.
        while (len > 1 && pos + len < utf8.size() &&
               (static_cast<unsigned char>(utf8[pos + len]) & 0xC0) == 0x80)
            --len;
        // Every word after the first starts a continuation line, so no line is longer than one
        // word.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(pos, len).toBase64() + "?=";
        pos += len;
    }
    return out;
}

QByteArray FormatAddressHeader(const QList<MailAddress>& addresses) {
    QByteArray out;
    qsizetype lineLength = 0;
    for (const MailAddress& a : addresses) {
        QByteArray one = a.address.toUtf8();
        if (!a.name.isEmpty())
            one = phrase(a.name) + " <" + one + ">";
        if (!out.isEmpty()) {
            out += ',';
            // The 2 counts the comma and the blank. Example: a line at 60 and a 20-byte address
            // make 82, over 76, so the line folds.
            if (lineLength + one.size() + 2 > kFoldAt) {
                out += "\r\n ";
                lineLength = 1;
            } else {
                out += ' ';
                lineLength += 2;
            }
        }
        out += one;
        // An encoded name can hold line breaks, so the count restarts after the last one in the
        // address.
        const qsizetype lastBreak = one.lastIndexOf('\n');
        lineLength = lastBreak < 0 ? lineLength + one.size() : one.size() - lastBreak - 1;
    }
    return out;
}

QByteArray AttachmentDisposition(const QString& fileName) {
    if (isPlainAscii(fileName))
        return {};
    // The UTF-8 bytes of the name are percent-encoded, so the header stays 7-bit and holds no raw
    // line break.
    return "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

QByteArray AttachmentType(const QString& fileName) {
    static const struct {
        const char* extension;
        const char* type;
    } known[] = {
        {".gif", "image/gif"},       {".jpg", "image/jpeg"},    {".jpeg", "image/jpeg"},
        {".png", "image/png"},       {".svg", "image/svg+xml"}, {".txt", "text/plain"},
        {".htm", "text/html"},       {".html", "text/html"},    {".pdf", "application/pdf"},
        {".xml", "application/xml"},
    };
    // Suffixes are compared case-insensitively in table order, so "A.JPEG" gives image/jpeg.
    for (const auto& k : known)
        if (fileName.endsWith(QLatin1String(k.extension), Qt::CaseInsensitive))
            return k.type;
    return "application/octet-stream";
}

} // namespace mb::library
