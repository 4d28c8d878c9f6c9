/*
 * Converts a DOS ftp batch script into a PascalScript script that drives TFTPSClient.
 * ConvertFtpBatchScript reads the trimmed lines in steps. Every line before an "open" line is
 * dropped. The next two lines that are neither blank nor remarks become the user and the password.
 * Each later line may set a flag, move the remote or local folder through JoinRemotePath or
 * JoinLocalPath, or add a Download or Upload call that uses the folders and overwrite action in
 * force at that line. The header, connection settings and collected calls are then put together as
 * the script.
 */
#include "IDE/core/FtpBatchImport.h"

#include "IDE/core/ScriptLiteral.h"
#include "IDE/core/WindowsPath.h"

#include <QRegularExpression>

namespace mb {

namespace {

// Only the prefix and the total length are tested; minimumLength counts the keyword, one separator
// and at least one argument character.
bool startsWithWord(const QString& line, QStringView keyword, qsizetype minimumLength) {
    return line.size() >= minimumLength && line.startsWith(keyword, Qt::CaseInsensitive);
}

bool startsWithWord(const QString& line, const char* keyword, qsizetype minimumLength) {
    return startsWithWord(line, QString::fromLatin1(keyword), minimumLength);
}

bool isKeyword(const QString& line, const char* keyword) {
    return line.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// A comment line cannot end early: a line break in a file name would put the
// rest of the name into the script as code.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Single quotes around whatever pascalStringContent makes of the value.
QString literal(const QString& value) {
    return QLatin1Char('\'') + pascalStringContent(value) + QLatin1Char('\'');
}

// The host and port of an open line's argument: "host", "host port" or "host:port".
void splitOpenArgument(const QString& argument, QString* host, QString* port) {
    // The expression is built once and reused on every call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = argument.split(blanks, Qt::SkipEmptyParts);
    *host = words.value(0);
    *port = words.value(1);
    // A colon in the first word wins over a second word, so "host:21 99" gives the port "21".
    const qsizetype colon = host->indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        *port = host->mid(colon + 1);
        host->truncate(colon);
    }
}

// "get x" and "mget x" (or "put"): the argument from after the keyword and one blank.
bool parseTransferCommand(const QString& line, const char* keyword, QString* argument) {
    // The plain keyword is tried first, then the same keyword with "m" before it; "mget a.txt"
    // passes the length check of 6 and gives the argument "a.txt".
    for (const QString& word : {QString::fromLatin1(keyword), QLatin1Char('m') + QLatin1String(keyword)}) {
        if (startsWithWord(line, word, word.size() + 2)) {
            *argument = line.mid(word.size() + 1);
            return true;
        }
    }
    return false;
}

// A value that toInt cannot parse fails, and so do "0" and "70000", which parse but fall outside 1
// to 65535.
bool isPort(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 1 && value <= 65535;
}

} // namespace

QString JoinRemotePath(const QString& argument, const QString& current) {
    const bool fromRoot = argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1Char('\\'));
    QString joined = fromRoot ? argument : current + argument;
    // Backslashes become "/" before the runs are collapsed, so a mixed run such as "\/" also ends
    // up as one separator.
    joined.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Runs of "/" are one separator; a leading pair would read as a network share.
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    joined.replace(runs, QStringLiteral("/"));
    QString full = GetFullPathName(joined);
    full.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (full.size() > 2)
        full.remove(0, 2);
    if (!full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    return full;
}

QString JoinLocalPath(const QString& argument, const QString& current) {
    // Handled before arg.at(1) is read, which needs at least two characters; an empty "lcd" line
    // therefore resets to "C:\".
    if (argument.size() <= 1)
        return QStringLiteral("C:\\");
    QString arg = argument;
    arg.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QString joined;
    // With current "C:\work\": "D:\x" and "\\srv\s" are used as they are, "\tmp" becomes the drive
    // of current followed by "\tmp", and "sub" becomes "C:\work\sub", which then gets its trailing
    // "\".
    if (arg.at(1) == QLatin1Char(':') || arg.startsWith(QStringLiteral("\\\\")))
        joined = arg;
    else if (arg.startsWith(QLatin1Char('\\')))
        joined = windowsPathDrive(current) + arg;
    else
        joined = current + arg;
    QString full = GetFullPathName(joined, current);
    if (!full.endsWith(QLatin1Char('\\')))
        full += QLatin1Char('\\');
    return full;
}

bool IsRemarkLine(const QString& line) {
    return startsWithWord(line, "rem", 3);
}

// "cd /pub" gives "/pub"; mid(3) drops the keyword and the one character after it.
bool ParseCdCommand(const QString& line, QString* argument) {
    if (!startsWithWord(line, "cd", 4))
        return false;
    *argument = line.mid(3);
    return true;
}

// As with cd, but four characters are dropped: "lcd D:\x" gives "D:\x".
bool ParseLcdCommand(const QString& line, QString* argument) {
    if (!startsWithWord(line, "lcd", 5))
        return false;
    *argument = line.mid(4);
    return true;
}

bool ParseGetCommand(const QString& line, QString* argument) {
    return parseTransferCommand(line, "get", argument);
}

bool ParsePutCommand(const QString& line, QString* argument) {
    return parseTransferCommand(line, "put", argument);
}

FtpBatchConversion ConvertFtpBatchScript(const QStringList& batchLines, const QString& fileName) {
    FtpBatchConversion result;
    // Joining and trimming catches files with no lines as well as files that hold only blanks and
    // empty lines.
    if (batchLines.join(QLatin1Char('\n')).trimmed().isEmpty()) {
        result.outcome = FtpBatchConversion::Outcome::EmptyFile;
        result.warning =
            QStringLiteral("The file \"%1\" is empty: there is nothing to import.").arg(fileName);
        return result;
    }

    // A "prompt" line changes the action only for transfers that come after it; calls already in
    // body keep feaSkip.
    QString action = QStringLiteral("feaSkip");
    QString remote = QStringLiteral("/");
    QString local = QStringLiteral("C:\\");
    bool passive = false;
    QString host, port, user, password;
    QStringList body;
    // 0 waits for "open", 1 expects the user, 2 expects the password, and 3 or more reads
    // commands.
    int step = 0;

    for (const QString& raw : batchLines) {
        const QString line = raw.trimmed();
        switch (step) {
        case 0:
            // A port is checked only when one is given; a bad port stops the whole import with no
            // script.
            if (startsWithWord(line, "open", 4)) {
                splitOpenArgument(line.mid(5), &host, &port);
                if (!port.isEmpty() && !isPort(port)) {
                    result.outcome = FtpBatchConversion::Outcome::BadPort;
                    result.warning = QStringLiteral("The port \"%1\" in the line \"%2\" is not a number "
                                                    "from 1 to 65535; nothing was imported.")
                                         .arg(port, line);
                    return result;
                }
                step = 1;
            }
            continue;
        case 1:
        case 2:
            // Blank and remark lines do not use up the user or password slot.
            if (line.isEmpty() || IsRemarkLine(line))
                continue;
            (step == 1 ? user : password) = line;
            ++step;
            continue;
        default:
            break;
        }
        QString argument;
        // Tests run in this order, and a line that matches none of them, such as "bye", adds
        // nothing.
        if (isKeyword(line, "pasv"))
            passive = true;
        else if (isKeyword(line, "hash"))
            body << QStringLiteral("      SyncUI(true);");
        else if (isKeyword(line, "prompt"))
            action = QStringLiteral("feaOverwrite");
        else if (ParseCdCommand(line, &argument))
            remote = JoinRemotePath(argument, remote);
        else if (ParseLcdCommand(line, &argument))
            local = JoinLocalPath(argument, local);
        else if (ParseGetCommand(line, &argument))
            body << QStringLiteral("      Cli.Download(%1, %2, false, %3);")
                        .arg(literal(remote + argument), literal(local), action);
        else if (ParsePutCommand(line, &argument))
            body << QStringLiteral("      Cli.Upload(%1, %2, false, %3);")
                        .arg(literal(local + argument), literal(remote), action);
    }

    // The file name goes through oneLine so that it stays inside this comment line.
    QStringList& out = result.script;
    out << QStringLiteral("// This script was imported from the following DOS FTP batch script:")
        << QStringLiteral("// ") + oneLine(fileName) << QString() << QStringLiteral("var")
        << QStringLiteral("  Cli: TFTPSClient;") << QStringLiteral("begin")
        << QStringLiteral("  SyncUI(false);") << QStringLiteral("  Cli := TFTPSClient.Create;")
        << QStringLiteral("  try");
    // The host line is written even when no "open" line was found, in which case the host is
    // empty.
    out << QStringLiteral("    Cli.ServerAddr := %1;").arg(literal(host));
    if (!port.isEmpty())
        out << QStringLiteral("    Cli.ServerPort := %1;").arg(port.toInt());
    out << QStringLiteral("    Cli.Username := %1;").arg(literal(user));
    if (!password.isEmpty())
        out << QStringLiteral("    Cli.Password := %1;").arg(literal(password));
    if (passive)
        out << QStringLiteral("    Cli.PassiveMode := true;");
    // The collected transfers only run when Cli.Open succeeds, and Cli.Free sits in the finally
    // part, so it runs in either case.
    out << QStringLiteral("    if Cli.Open then") << QStringLiteral("    begin") << body
        << QStringLiteral("      Cli.Close;") << QStringLiteral("    end;") << QStringLiteral("  finally")
        << QStringLiteral("    Cli.Free;") << QStringLiteral("  end;")
        << QStringLiteral("  // Uncommenting the next line will close Mallowbrine after running this script")
        << QStringLiteral("  // Quit;") << QStringLiteral("end.");
    return result;
}

} // namespace mb
