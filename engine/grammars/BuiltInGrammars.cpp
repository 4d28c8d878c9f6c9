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
    // In the order BasicScript, JScript, C++Script, PascalScript: a grammar is
    // its document under grammars/ and one line here. PascalScript ends with
    // "end." and C++Script with its main block, so whatever follows is not
    // theirs to read; JScript and BasicScript programs are their statements,
    // and text after the last one that could be read is an error.
    const struct {
        const char* name;
        const char* file;
        TextAfterProgram after;
    } grammars[] = {
        {"BasicScript", "BasicScript.xml", TextAfterProgram::Refused},
        {"JScript", "JScript.xml", TextAfterProgram::Refused},
        {"C++Script", "CppScript.xml", TextAfterProgram::Ignored},
        {"PascalScript", "PascalScript.xml", TextAfterProgram::Ignored},
    };
    // A grammar is read when a script of its language is first compiled.
    for (const auto& grammar : grammars) {
        const char* file = grammar.file;
        RegisterScriptLanguage(
            QString::fromLatin1(grammar.name), [file] { return grammarText(QString::fromLatin1(file)); },
            grammar.after);
    }
}

} // namespace mb
