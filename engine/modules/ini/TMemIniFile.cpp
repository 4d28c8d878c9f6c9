/*
 * Open empties the in-memory copy, then loads the file unless the path is empty; a failed load
 * raises.
 */
#include "engine/modules/ini/TMemIniFile.h"

#include "engine/values/ScriptError.h"

namespace mb {

void TMemIniFile::Open(const QString& fileName) {
    TCustomIniFile::Open(fileName);
    doc_.clear();
    QString error;
    if (!path().isEmpty() && !doc_.load(path(), &error))
        raiseError(ErrorKind::FileOpen, fileName, error);
}

} // namespace mb
