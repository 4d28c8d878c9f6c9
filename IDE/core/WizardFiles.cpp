/*
 * Locates the wizards' templates folder and its files, reads wizard input, and writes wizard
 * scripts into the data folder through the script-file and private-file helpers.
 */
#include "IDE/core/WizardFiles.h"

#include "IDE/core/InstalledData.h"
#include "IDE/core/ScriptFile.h"
#include "shared/platform/DataPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace mb {

QString templatesFolder(const QString& programFolder) {
    // The data folder is checked first, so a Templates folder there hides the installed one. The
    // result is empty when neither folder exists.
    const QString own = dataDir() + QStringLiteral("/Templates");
    if (QFileInfo(own).isDir())
        return own;
    const QString installed = installedDataPath(QStringLiteral("Templates"), programFolder);
    return QFileInfo(installed).isDir() ? installed : QString();
}

QStringList findTemplates(const QString& folder, const QString& pattern) {
    QStringList found;
    if (folder.isEmpty())
        return found;
    QDirIterator it(folder, {pattern}, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // Files are sorted by file name ignoring case. Equal names in different subfolders fall back
    // to the case-sensitive full path, so the order is fixed.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        const int byName = QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a < b;
    });
    return found;
}

QString readWizardInput(const QString& path) {
    return readScriptFile(path).text;
}

QString lastImportPath() {
    return dataDir() + QStringLiteral("/LastImport.qlavpas");
}

QString lastTestCasePath() {
    return dataDir() + QStringLiteral("/LastTestCase.qlavpas");
}

// error holds either the folder message or the reason writePrivateFile reported. Either way the
// thrown message carries the path and that reason.
void writeWizardOutput(const QString& path, const QString& text) {
    QString error;
    if (!ensurePrivateDir(QFileInfo(path).absolutePath()))
        error = QStringLiteral("The folder cannot be created.");
    else if (writePrivateFile(path, text.toUtf8(), &error))
        return;
    throw std::runtime_error(QStringLiteral("Cannot save file \"%1\". %2").arg(path, error).toStdString());
}

} // namespace mb
