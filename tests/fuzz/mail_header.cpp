// Mail addresses and header texts as SendMail puts a message together: an
// address list as a script gives it, read into addresses and written as a
// header; a subject and an attachment's file name written as header texts.
// A header never holds a line break but the folds it makes ("\r\n "), never
// a character outside printable ASCII, and reads back as what was written:
// the same addresses, the same text.
#include "FuzzSupport.h"

#include "runner/library/MailMessage.h"

#include <QStringList>

namespace {

using mb::library::MailAddress;

bool printableAscii(char c) {
    return c >= 0x20 && c <= 0x7e;
}

bool plainAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// The header value unfolded (each "\r\n " a blank again), and the check that
// nothing else breaks a line and that every character is printable ASCII
// (or, where UTF-8 may stand, any byte but a control character).
QByteArray unfolded(const QByteArray& header, const char* what, bool utf8 = false) {
    QByteArray out;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (header[i] == '\r') {
            fuzz::check(header.mid(i, 3) == "\r\n ", what, QString::fromLatin1(header));
            i += 1;
            continue;
        }
        fuzz::check(printableAscii(header[i]) || (utf8 && static_cast<unsigned char>(header[i]) >= 0x80),
                    what, QString::fromLatin1(header));
        out += header[i];
    }
    return out;
}

// Encoded words ("=?UTF-8?B?...?=" separated by blanks) decoded.
QString decodedWords(const QByteArray& text) {
    QByteArray utf8;
    for (const QByteArray& word : text.split(' ')) {
        if (word.isEmpty())
            continue;
        fuzz::check(word.startsWith("=?UTF-8?B?") && word.endsWith("?="),
                    "an encoded text is encoded words only", QString::fromLatin1(text));
        utf8 += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(utf8);
}

// What UTF-8 can carry of a text: a surrogate that is no half of a pair cannot be written.
QString writable(const QString& text) {
    return QString::fromUtf8(text.toUtf8());
}

void checkAddresses(const QString& list) {
    const QList<MailAddress> addresses = mb::library::ParseMailAddresses(list);
    for (const MailAddress& a : addresses) {
        fuzz::check(!a.address.isEmpty(), "an address read is not empty", list);
        for (const QChar c : a.address)
            fuzz::check(c.unicode() >= 0x20 && c.unicode() != 0x7f, "an address holds no control character",
                        a.address);
    }
    const QByteArray header = mb::library::FormatAddressHeader(addresses);
    // An address goes as it is, UTF-8 included; display names are encoded.
    const QByteArray flat =
        unfolded(header, "an address header holds no control character but its folds", true);
    fuzz::check(addresses.isEmpty() == header.isEmpty(), "only no address gives an empty header",
                QString::fromLatin1(header));
    // Addresses are written as they are: only plain ones read back alike.
    for (const MailAddress& a : addresses)
        for (const QChar c : a.address)
            if (c.unicode() > 0x7e || QStringView(u"<>,\"()\\").contains(c))
                return;
    const QList<MailAddress> again = mb::library::ParseMailAddresses(QString::fromLatin1(flat));
    fuzz::check(again.size() == addresses.size(), "an address header reads back as its addresses",
                list + QStringLiteral(" | ") + QString::fromLatin1(flat));
    for (qsizetype i = 0; i < again.size(); ++i) {
        const MailAddress& a = addresses[i];
        fuzz::check(again[i].address == a.address, "an address reads back from its header",
                    a.address + QStringLiteral(" | ") + again[i].address);
        const QString name = plainAscii(a.name) ? again[i].name : decodedWords(again[i].name.toLatin1());
        fuzz::check(name == writable(a.name), "a display name reads back from its header",
                    a.name + QStringLiteral(" | ") + again[i].name);
    }
}

void checkText(const QString& text) {
    const QByteArray header = mb::library::EncodeHeaderText(text);
    const QByteArray flat = unfolded(header, "a header text holds only printable ASCII and folds");
    if (!plainAscii(text))
        for (const QByteArray& line : header.split('\n'))
            fuzz::check(!line.trimmed().startsWith("=?") || line.trimmed().size() <= 75,
                        "an encoded word fits a line", QString::fromLatin1(line));
    if (plainAscii(text))
        fuzz::check(flat == text.toLatin1(), "a plain header text stays as it is", text);
    else
        fuzz::check(decodedWords(flat) == writable(text), "a header text reads back", text);
}

void checkAttachmentName(const QString& name) {
    const QByteArray line = mb::library::AttachmentDisposition(name);
    if (line.isEmpty())
        return;
    for (const char c : line)
        fuzz::check(printableAscii(c), "an attachment's header line is printable ASCII",
                    QString::fromLatin1(line));
    const QByteArray prefix = "Content-Disposition: attachment; filename*=UTF-8''";
    fuzz::check(line.startsWith(prefix), "an attachment's header line names the file",
                QString::fromLatin1(line));
    fuzz::check(QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(prefix.size()))) == writable(name),
                "an attachment's name reads back", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int what = in.byte() % 3;
    const QString text = QString::fromUtf8(in.rest());
    switch (what) {
    case 0:
        checkAddresses(text);
        break;
    case 1:
        checkText(text);
        break;
    default:
        checkAttachmentName(text);
        break;
    }
    return 0;
}
