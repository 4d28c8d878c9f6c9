#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// Conversion of a batch script of the DOS command-line FTP client into a
// PascalScript script that does the same with TFTPSClient. The local paths
// stay Windows paths ("C:\..."), as the batch file meant them.

// The remote folder after "cd argument" in the folder current (which ends
// with "/"): relative arguments go below current, one that begins with "/" or
// "\" starts at the root; "." and ".." are resolved; the result ends with "/".
QString JoinRemotePath(const QString& argument, const QString& current);

// The local folder after "lcd argument" in the folder current (a full path
// ending with "\"): "X:..." and "\\server\share..." are full paths, one that
// begins with "\" starts at the root of current's drive, others go below
// current; an argument of at most one character gives "C:\". The result ends
// with "\".
QString JoinLocalPath(const QString& argument, const QString& current);

// The line tests of the conversion. Lines come trimmed; keywords match
// without regard to case, arguments keep theirs.
bool IsRemarkLine(const QString& line);
bool ParseCdCommand(const QString& line, QString* argument);
bool ParseLcdCommand(const QString& line, QString* argument);
// "get name" and "mget name".
bool ParseGetCommand(const QString& line, QString* argument);
// "put name" and "mput name".
bool ParsePutCommand(const QString& line, QString* argument);

struct FtpBatchConversion {
    enum class Outcome { Converted, EmptyFile, BadPort };
    Outcome outcome = Outcome::Converted;
    // The script's lines when converted.
    QStringList script;
    // Why there is no script otherwise, as the warning shows it.
    QString warning;
};

// Converts the batch file's lines; fileName is what the import wizard's
// file-name field shows, quoted in the script's first comment.
FtpBatchConversion ConvertFtpBatchScript(const QStringList& batchLines, const QString& fileName);

} // namespace mb
