#pragma once

#include <QString>

namespace mb {

// What the test-case builder asks for, as its two pages show it.
struct TestCaseSettings {
    enum ServerType { ftpPlain = 0, ftpsImplicit = 1, ftpsExplicit = 2, sftp = 3 };
    enum Operation { bothWays = 0, uploadOnly = 1, downloadOnly = 2 };
    enum Connection { reconnectEachIteration = 0, oneConnection = 1 };

    int serverType = ftpPlain;
    QString serverAddr;
    int serverPort = 21;
    QString username;
    QString password;
    QString keyFile;
    QString keyPassword;
    bool passive = false;
    int operation = bothWays;
    int iterations = 100;
    int minSize = 1;
    int maxSize = 10000;
    int connection = reconnectEachIteration;
};

// The port a server type is reached on unless told otherwise: 21, 990, 21, 22.
int defaultTestCasePort(int serverType);

// The main template for the server type and connection choice
// ("ftpmc.ptpl", "ftpsc.ptpl", "sftpmc.ptpl" or "sftpsc.ptpl").
QString testCaseTemplateName(int serverType, int connection);
inline QString uploadFragmentName() {
    return QStringLiteral("up.ptpl");
}
inline QString downloadFragmentName() {
    return QStringLiteral("down.ptpl");
}

// The script: the main template with its placeholders ("%%NAME%%", in any
// case) replaced by the settings, in one pass, so that nothing a value or a
// fragment brings in is replaced in turn. Texts go into string literals with
// their quotes doubled. "%%UPLOAD%%" and "%%DOWNLOAD%%" take the fragments as
// they are, or nothing when the operation leaves them out. "%%ADDPK%%" adds
// the key only when keyFileExists. Unknown placeholders stay.
QString fillTestCaseTemplate(const QString& mainTemplate, const QString& uploadFragment,
                             const QString& downloadFragment, const TestCaseSettings& settings,
                             bool keyFileExists);

} // namespace mb
