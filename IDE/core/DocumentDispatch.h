#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// The kinds of request the document dispatcher takes.
enum DocumentKind : int {
    dkOpenFile = 0,  // open a file
    dkNewScript = 1, // new script from a template
    dkImport = 2,    // script from an FTP batch file
    dkTestCase = 3,  // script from the test-case builder
};

// The full path of a name, relative names resolved against the current folder.
QString fullDocumentPath(const QString& fileName);

// The index of the open page to bring forward for a file, searched from the
// newest page to the oldest and compared exactly; -1 when none shows it.
int findOpenDocument(const QStringList& openFileNames, const QString& path);

} // namespace mb
