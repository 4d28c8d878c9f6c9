#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace mb {

// The process-wide registry of script languages: syntax name -> grammar
// document text. Names compare without regard to case. Written at engine
// initialisation only, so it is not locked; a grammar read at its first use
// is read under a lock.

// What a language makes of text after the part of a script that its start
// rule read. A syntax whose program ends with a marker (a final "end." or
// main block) ignores it; one whose program is just its statements refuses
// it, since the statements stopped at something they could not read.
enum class TextAfterProgram { Ignored, Refused };

// Replaces the grammar of an existing entry of that name, or adds an entry.
void RegisterScriptLanguage(const QString& name, const QString& grammar,
                            TextAfterProgram after = TextAfterProgram::Ignored);
// The same with a grammar read when it is first asked for (by
// GetScriptLanguage), once.
void RegisterScriptLanguage(const QString& name, std::function<QString()> grammarSource,
                            TextAfterProgram after = TextAfterProgram::Ignored);
// The grammar registered under the name; raises "Language '%s' not found".
QString GetScriptLanguage(const QString& name);
// The rule for text after the program of the language registered under the
// name; raises "Language '%s' not found".
TextAfterProgram ScriptLanguageTextAfterProgram(const QString& name);
// Names in the order of registration.
QStringList registeredScriptLanguages();

} // namespace mb
