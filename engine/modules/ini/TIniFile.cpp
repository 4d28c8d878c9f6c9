#include "engine/modules/ini/TIniFile.h"

#include "engine/values/ScriptError.h"
#include "shared/platform/NativePath.h"
#include "shared/platform/ReplacementFile.h"
#include "shared/text/TextFile.h"

namespace mb {

void TIniFile::load() {
    QString error;
    if (path().isEmpty())
        doc_.clear();
    else if (!doc_.load(path(), &error))
        raiseError(ErrorKind::FileOpen, FileName(), error);
}

void TIniFile::save() {
    const auto failed = [&](const QString& why) {
        return ScriptError(QStringLiteral("EIniFileException"),
                           QStringLiteral("Unable to write to %1").arg(FileName()) + why);
    };
    QByteArray bytes;
    try {
        bytes = doc_.bytes();
    } catch (const TextFileError& e) {
        throw failed(QStringLiteral(". ") + QString::fromUtf8(e.what()));
    }
    // Written as every file a script names: beside it, and put in its place
    // when whole. A name holding a byte that is not UTF-8 stays refused, as
    // ini files always refused it.
    if (path().isEmpty() || !pathIsPlainUtf8(path()) || !replaceFileContent(path(), bytes))
        throw failed(QString());
}

const IniFile* TIniFile::document() {
    load();
    return &doc_;
}

void TIniFile::change(const std::function<void(IniFile&)>& edit) {
    load();
    edit(doc_);
    save();
}

void TIniFile::setLines(const QStringList& lines) {
    // The new lines take the shape of the file they replace.
    load();
    doc_.setLines(lines);
    save();
}

} // namespace mb
