/*
 * Produces a test-case script from templates. It picks the default port and the main template file
 * for the chosen server type and connection. It then fills the template's %%NAME%% placeholders
 * from the settings in one left-to-right scan: the text between matches is copied and each
 * replacement is appended, so substituted text is never scanned again.
 */
#include "IDE/core/TestCaseBuilder.h"

#include "IDE/core/ScriptLiteral.h"

#include <QRegularExpression>

namespace mb {

int defaultTestCasePort(int serverType) {
    // Plain FTP, explicit FTPS and any unlisted type all use 21.
    switch (serverType) {
    case TestCaseSettings::ftpsImplicit:
        return 990;
    case TestCaseSettings::sftp:
        return 22;
    default:
        return 21;
    }
}

QString testCaseTemplateName(int serverType, int connection) {
    const bool sftp = serverType == TestCaseSettings::sftp;
    const bool same = connection == TestCaseSettings::oneConnection;
    // For example, SFTP over one connection gives "sftpsc.ptpl", while FTP or FTPS reconnecting
    // each iteration gives "ftpmc.ptpl".
    return QStringLiteral("%1%2.ptpl")
        .arg(sftp ? QStringLiteral("sftp") : QStringLiteral("ftp"),
             same ? QStringLiteral("sc") : QStringLiteral("mc"));
}

QString fillTestCaseTemplate(const QString& mainTemplate, const QString& uploadFragment,
                             const QString& downloadFragment, const TestCaseSettings& s, bool keyFileExists) {
    // The FTPS lines break as the template's own lines do.
    const QString lineBreak =
        mainTemplate.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The second line carries its own four-space indent. The first line follows whatever precedes
    // the placeholder in the template.
    auto ftpsLines = [&](const char* mode) {
        return QStringLiteral("Cli.UseFTPS := true;") + lineBreak +
               QStringLiteral("    Cli.FTPSMode := %1;").arg(QLatin1String(mode));
    };

    // Maps an upper-cased placeholder name to its text and sets known to false for names it does
    // not handle, which the caller then leaves in place. FTPS under SFTP and ADDPK under FTP or
    // FTPS fall through as unknown and stay in the script. FTPS under plain FTP becomes empty.
    auto value = [&](const QString& name, bool* known) -> QString {
        *known = true;
        if (name == QLatin1String("ITERATIONS"))
            return QString::number(s.iterations);
        if (name == QLatin1String("MINSIZE"))
            return QString::number(s.minSize);
        // FILESIZE takes the largest size, maxSize.
        if (name == QLatin1String("FILESIZE"))
            return QString::number(s.maxSize);
        // Text values go through pascalStringContent, so a quote or a control character cannot end
        // the literal early.
        if (name == QLatin1String("SERVERADDR"))
            return pascalStringContent(s.serverAddr);
        if (name == QLatin1String("SERVERPORT"))
            return QString::number(s.serverPort);
        if (name == QLatin1String("USERNAME"))
            return pascalStringContent(s.username);
        if (name == QLatin1String("PASSWORD"))
            return pascalStringContent(s.password);
        if (name == QLatin1String("PASSIVE"))
            return s.passive ? QStringLiteral("true") : QStringLiteral("false");
        if (name == QLatin1String("UPLOAD"))
            return s.operation == TestCaseSettings::downloadOnly ? QString() : uploadFragment;
        if (name == QLatin1String("DOWNLOAD"))
            return s.operation == TestCaseSettings::uploadOnly ? QString() : downloadFragment;
        if (name == QLatin1String("FTPS") && s.serverType != TestCaseSettings::sftp) {
            if (s.serverType == TestCaseSettings::ftpsImplicit)
                return ftpsLines("modeImplicit");
            if (s.serverType == TestCaseSettings::ftpsExplicit)
                return ftpsLines("modeExplicit");
            return QString();
        }
        if (name == QLatin1String("ADDPK") && s.serverType == TestCaseSettings::sftp) {
            // With no key file present, the line is dropped entirely rather than naming a missing
            // file.
            if (!keyFileExists)
                return QString();
            return QStringLiteral("Cli.AddPK('%1', '%2');")
                .arg(pascalStringContent(s.keyFile), pascalStringContent(s.keyPassword));
        }
        *known = false;
        return QString();
    };

    // Only letters may stand between the %% pairs. The expression is static, so it is built once.
    static const QRegularExpression placeholder(QStringLiteral("%%([A-Za-z]+)%%"));
    QString out;
    out.reserve(mainTemplate.size() + uploadFragment.size() + downloadFragment.size());
    qsizetype done = 0;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = placeholder.match(mainTemplate, from);
        if (!m.hasMatch())
            break;
        bool known = false;
        const QString replacement = value(m.captured(1).toUpper(), &known);
        if (!known) {
            // Its closing "%%" may open the next placeholder.
            from = m.capturedEnd() - 2;
            continue;
        }
        // Copies the text since the last replacement, including any unknown placeholders skipped
        // over.
        out += QStringView(mainTemplate).mid(done, m.capturedStart() - done);
        out += replacement;
        done = from = m.capturedEnd();
    }
    // Appends the rest of the template after the last replacement. A template with no known
    // placeholder comes back unchanged.
    out += QStringView(mainTemplate).mid(done);
    return out;
}

} // namespace mb
