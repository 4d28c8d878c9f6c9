#include "engine/language/LanguageRegistry.h"

#include "engine/language/EngineMessages.h"

#include <utility>
#include <vector>

namespace mb {

namespace {

std::vector<std::pair<QString, QString>>& registry() {
    static std::vector<std::pair<QString, QString>> entries;
    return entries;
}

std::pair<QString, QString>* findEntry(const QString& name) {
    for (auto& entry : registry()) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

void RegisterScriptLanguage(const QString& name, const QString& grammar) {
    if (auto* entry = findEntry(name))
        entry->second = grammar;
    else
        registry().emplace_back(name, grammar);
}

QString GetScriptLanguage(const QString& name) {
    if (const auto* entry = findEntry(name))
        return entry->second;
    raiseEngineError(EngineMessage::LanguageNotFound, name);
}

QStringList registeredScriptLanguages() {
    QStringList names;
    for (const auto& entry : registry())
        names.append(entry.first);
    return names;
}

} // namespace mb
