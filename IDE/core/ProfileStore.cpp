/*
 * Free helpers for the profile manager's folder, with no state shared between them. They list
 * profile files sorted by display name, check names, store passwords, and map the FTPS settings to
 * a list item and back. renameProfileFile checks the new name with profileNameProblem before it
 * touches the file system.
 */
#include "IDE/core/ProfileStore.h"

#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/TFTPSProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace mb {

QString ProfileDisplayName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

QStringList listProfileFiles(const QString& folder, const char* extension) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + QLatin1String(extension)}, QDir::Files | QDir::Hidden);
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const int byName = ProfileDisplayName(a).compare(ProfileDisplayName(b), Qt::CaseInsensitive);
        // Names equal apart from case, such as "A.sftp" and "a.sftp", fall back to comparing the
        // paths with case. This gives the list a total order that stays the same between runs.
        return byName != 0 ? byName < 0 : a < b;
    });
    return paths;
}

QString profileNameProblem(const QString& name) {
    const QString trimmed = name.trimmed();
    // Only the emptiness and dot checks use the trimmed name; the separator and NUL checks look at
    // the name as typed, so " a/b" is refused too.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QStringLiteral("\"%1\" cannot name a profile: a name must not be blank, \".\" or \"..\", "
                              "and must not hold \"/\", \"\\\" or a NUL character.")
            .arg(QString(name).replace(QChar(0), QStringLiteral("\\0")));
    return {};
}

QString storedPassword(const QString& typed) {
    // Only the blank test trims. A non-blank password is encrypted exactly as typed, surrounding
    // blanks included.
    return typed.trimmed().isEmpty() ? QString() : Encrypt3(typed);
}

int channelSecurityItem(const TFTPSProfile& profile) {
    if (!profile.UseFTPS)
        return 0;
    // Any FTPS mode other than implicit shows as item 1, explicit.
    return profile.FTPSMode == TFtpsMode::modeImplicit ? 2 : 1;
}

void applyChannelSecurity(TFTPSProfile& profile, int item) {
    profile.UseFTPS = item == 1 || item == 2;
    if (item == 1)
        profile.FTPSMode = TFtpsMode::modeExplicit;
    else if (item == 2)
        profile.FTPSMode = TFtpsMode::modeImplicit;
}

ProfileRename renameProfileFile(const QString& path, const QString& newName) {
    ProfileRename result;
    const QFileInfo info(path);
    // newPath is filled in even when the rename is refused, and it keeps the old suffix:
    // "x/a.sftp" renamed to "b" gives "x/b.sftp".
    result.newPath = info.dir().filePath(newName + QLatin1Char('.') + info.suffix());
    if (const QString problem = profileNameProblem(newName); !problem.isEmpty()) {
        result.warning = problem;
        return result;
    }
    // isSymLink also catches a link whose target is gone, which exists() reports as absent.
    if (QFileInfo::exists(result.newPath) || QFileInfo(result.newPath).isSymLink()) {
        result.warning = QStringLiteral("Cannot rename the profile because a profile with the same name "
                                        "already exists.");
        return result;
    }
    // QFile::rename never replaces an existing file.
    QFile file(path);
    if (!file.rename(result.newPath)) {
        result.warning = QStringLiteral("Cannot rename the profile: %1").arg(file.errorString());
        return result;
    }
    result.renamed = true;
    return result;
}

} // namespace mb
