#include "engine/language/LanguageRegistry.h"

#include "engine/language/EngineMessages.h"

#include <vector>

namespace mb {

namespace {

struct Entry {
    QString name;
    QString grammar;
    TextAfterProgram after;
};

std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

Entry* findEntry(const QString& name) {
    for (auto& entry : registry()) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

const Entry& requireEntry(const QString& name) {
    if (const Entry* entry = findEntry(name))
        return *entry;
    raiseEngineError(EngineMessage::LanguageNotFound, name);
}

} // namespace

void RegisterScriptLanguage(const QString& name, const QString& grammar, TextAfterProgram after) {
    if (auto* entry = findEntry(name)) {
        entry->grammar = grammar;
        entry->after = after;
    } else {
        registry().push_back(Entry{name, grammar, after});
    }
}

QString GetScriptLanguage(const QString& name) {
    return requireEntry(name).grammar;
}

TextAfterProgram ScriptLanguageTextAfterProgram(const QString& name) {
    return requireEntry(name).after;
}

QStringList registeredScriptLanguages() {
    QStringList names;
    for (const auto& entry : registry())
        names.append(entry.name);
    return names;
}

} // namespace mb
