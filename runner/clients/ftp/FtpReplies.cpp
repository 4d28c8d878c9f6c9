/*
 * Reads words and numbers out of FTP control replies handed over as lines: isFtpReply tells a
 * reply line from libcurl's own lines, and the other functions pick features, final replies and
 * lengths out of an exchange. None throws; a line they cannot read is passed over.
 */
#include "runner/clients/ftp/FtpReplies.h"

#include <algorithm>
#include <cctype>

namespace mb {

namespace {

// A whole number of at least 0 and nothing else.
std::optional<qint64> size(const QByteArray& text) {
    // Only ASCII digits pass; toLongLong still fails on a value too large for qint64, such as
    // twenty nines, which then gives nothing.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

bool isFtpReply(const QByteArray& line) {
    // Three digits then a blank or hyphen: "230 Login" and "211-Features" pass, a bare "230" does
    // not.
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

QStringList ftpFeatures(const QList<QByteArray>& lines) {
    QStringList features;
    bool inFeatures = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith("211-")) {
            inFeatures = true;
        } else if (line.startsWith("211 ")) {
            inFeatures = false;
        } else if (inFeatures && line.startsWith(' ')) {
            const QByteArray word = line.trimmed().split(' ').value(0).toUpper();
            if (!word.isEmpty() && !features.contains(QString::fromLatin1(word)))
                features << QString::fromLatin1(word);
        }
    }
    return features;
}

QList<QByteArray> ftpFinalReplies(const QList<QByteArray>& lines, qsizetype count) {
    QList<QByteArray> finals;
    for (const QByteArray& line : lines)
        if (isFtpReply(line) && line[3] == ' ')
            finals << line;
    // With five final replies and count 2 the list starts at index 3; a count above five gives all
    // five and a negative count gives none.
    return finals.mid(std::max<qsizetype>(0, finals.size() - std::max<qsizetype>(0, count)));
}

std::optional<qint64> ftpSizeReply(const QList<QByteArray>& lines) {
    std::optional<qint64> found;
    // The last 213 holding a valid number wins over any earlier one in the same exchange.
    for (const QByteArray& line : lines)
        if (line.startsWith("213 "))
            if (const auto n = size(line.mid(4).trimmed()))
                found = n;
    return found;
}

std::optional<qint64> ftpAnnouncedSize(const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines) {
        if (!line.startsWith("150 ") && !line.startsWith("125 "))
            continue;
        // The number lies between the last "(" before the last " bytes)" and that text: "150
        // Opening data connection for f (1234 bytes)" gives 1234. The first 150 or 125 line with
        // such a number is used.
        const qsizetype end = line.lastIndexOf(" bytes)");
        const qsizetype open = end < 0 ? -1 : line.lastIndexOf('(', end);
        if (open < 0)
            continue;
        if (const auto n = size(line.mid(open + 1, end - open - 1).trimmed()))
            return n;
    }
    return std::nullopt;
}

} // namespace mb
