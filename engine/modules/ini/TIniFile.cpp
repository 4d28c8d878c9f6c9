#include "engine/modules/ini/TIniFile.h"

#include "engine/values/ScriptError.h"
#include "shared/platform/ReplaceFile.h"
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
    if (path().isEmpty() || !replaceFile(path(), bytes))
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
