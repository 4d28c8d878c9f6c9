#include "engine/modules/ini/TIniFile.h"

#include "engine/values/ScriptError.h"
#include "shared/platform/ReplaceFile.h"

namespace mb {

void TIniFile::load() {
    QString error;
    if (path().isEmpty())
        doc_.clear();
    else if (!doc_.load(path(), &error))
        raiseError(ErrorKind::FileOpen, FileName(), error);
}

void TIniFile::save(const QByteArray& bytes) {
    if (path().isEmpty() || !replaceFile(path(), bytes))
        throw ScriptError(QStringLiteral("EIniFileException"),
                          QStringLiteral("Unable to write to %1").arg(FileName()));
}

const IniFile* TIniFile::document() {
    load();
    return &doc_;
}

void TIniFile::change(const std::function<void(IniFile&)>& edit) {
    load();
    edit(doc_);
    save(doc_.bytes());
}

void TIniFile::setLines(const QStringList& lines) {
    // The new lines take the shape of the file they replace.
    load();
    doc_.setLines(lines);
    save(doc_.bytes());
}

} // namespace mb
