// FTP control replies as the connection reads them, line by line as libcurl
// hands them over: a FEAT answer's features, the final replies that answer
// the commands sent, a SIZE answer's size and the length a download's
// opening reply announces. A feature is one upper-case word; a final reply
// is a reply line; no size or length is negative.
#include "FuzzSupport.h"

#include "runner/clients/ftp/FtpReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const qsizetype commands = in.byte() % 8;
    QList<QByteArray> lines = in.rest().split('\n');
    for (QByteArray& line : lines)
        while (line.endsWith('\r'))
            line.chop(1);

    const QStringList features = mb::ftpFeatures(lines);
    for (const QString& f : features) {
        fuzz::check(!f.isEmpty() && !f.contains(u' '), "a feature is one word", f);
        for (const QChar c : f)
            fuzz::check(c < u'a' || c > u'z', "a feature is in upper case", f);
        fuzz::check(features.count(f) == 1, "a feature is listed once", f);
    }
    const QList<QByteArray> finals = mb::ftpFinalReplies(lines, commands);
    fuzz::check(finals.size() <= commands, "no more final replies than commands");
    for (const QByteArray& reply : finals) {
        fuzz::check(mb::isFtpReply(reply) && reply[3] == ' ', "a final reply is a reply's last line",
                    QString::fromLatin1(reply));
        fuzz::check(lines.contains(reply), "a final reply is one of the lines", QString::fromLatin1(reply));
    }
    if (const auto n = mb::ftpSizeReply(lines))
        fuzz::check(*n >= 0, "a size is not negative", QString::number(*n));
    if (const auto n = mb::ftpAnnouncedSize(lines))
        fuzz::check(*n >= 0, "an announced length is not negative", QString::number(*n));
    return 0;
}
