#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// The process-wide registry of script languages: syntax name -> grammar
// document text. Names compare without regard to case. Written at engine
// initialisation only, so it is not locked.

// Replaces the grammar of an existing entry of that name, or adds an entry.
void RegisterScriptLanguage(const QString& name, const QString& grammar);
// The grammar registered under the name; raises "Language '%s' not found".
QString GetScriptLanguage(const QString& name);
// Names in the order of registration.
QStringList registeredScriptLanguages();

} // namespace mb
