#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// Where the wizards find their templates and leave their scripts.

// The templates' folder: "Templates" in the data folder when it exists (a
// user's own templates win), else the one installed beside the program or
// under <prefix>/share/mallowbrine; empty when none exists.
QString templatesFolder(const QString& programFolder);

// The files in folder and its subfolders whose names match the pattern
// ("*.qlavpas"), as full paths sorted by file name without regard to case.
QStringList findTemplates(const QString& folder, const QString& pattern);

// A template or batch file as text (UTF-8, a byte-order mark honoured).
// Throws std::runtime_error with the message shown to the user when the
// file cannot be read.
QString readWizardInput(const QString& path);

// The wizards' outputs in the data folder: "LastImport.qlavpas" and "LastTestCase.qlavpas".
QString lastImportPath();
QString lastTestCasePath();

// Writes a wizard's script: UTF-8 without a byte-order mark, mode 0600 (it
// may hold a password in clear), through a file renamed into place. Throws
// std::runtime_error when it cannot be written.
void writeWizardOutput(const QString& path, const QString& text);

} // namespace mb
