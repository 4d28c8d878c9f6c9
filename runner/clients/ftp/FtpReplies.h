#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

namespace mb {

// What the FTP connection reads from the server's control replies. Each
// function takes the lines of an exchange as libcurl hands them over (line
// ends removed): the replies of the commands sent, multi-line ones line by
// line, among lines of libcurl's own.

// "ddd " (the last line of a reply) or "ddd-" (the first of several).
bool isFtpReply(const QByteArray& line);

// The features of a FEAT answer: the first word of each line between "211-"
// and "211 " that starts with a blank, in upper case, each once.
QStringList ftpFeatures(const QList<QByteArray>& lines);

// The last final replies ("ddd text"), at most count of them: those that
// answer the last count commands.
QList<QByteArray> ftpFinalReplies(const QList<QByteArray>& lines, qsizetype count);

// The size in a SIZE answer ("213 n"); nothing when no such answer holds a
// size that is a whole number of at least 0.
std::optional<qint64> ftpSizeReply(const QList<QByteArray>& lines);

// The length that many servers give in the reply that opens a download's
// data connection ("150 ... (n bytes)"); nothing when none gives one.
std::optional<qint64> ftpAnnouncedSize(const QList<QByteArray>& lines);

} // namespace mb
