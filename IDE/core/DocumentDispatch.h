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

// Whether two full paths name one document. Files that exist are told apart
// by their identity, not by how their names are spelled: a name through a
// linked folder, a symbolic or a hard link is the same file. Names of files
// that do not exist (yet) are the same when their folders are.
bool sameDocument(const QString& a, const QString& b);

// The index of the open page to bring forward for a file, searched from the
// newest page to the oldest; -1 when none shows it.
int findOpenDocument(const QStringList& openFileNames, const QString& path);

} // namespace mb
