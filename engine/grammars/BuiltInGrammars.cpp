#include "engine/grammars/BuiltInGrammars.h"

#include "engine/language/LanguageRegistry.h"

#include <QFile>

#include <stdexcept>

namespace mb {

namespace {

// The grammar documents are embedded in the library as resources.
QString grammarText(const QString& fileName) {
    QFile file(QStringLiteral(":/mallowbrine/grammars/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("grammar resource missing: " + fileName.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

void registerBuiltInGrammars() {
    RegisterScriptLanguage(QStringLiteral("PascalScript"), grammarText(QStringLiteral("PascalScript.xml")));
}

} // namespace mb
