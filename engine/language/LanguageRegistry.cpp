/*
 * Keeps the process-wide list of script languages, where entries are found by a case-insensitive
 * linear search. Registering a name again overwrites its entry in place and keeps its position. A
 * grammar given as a function stays unread until GetScriptLanguage first asks for it, and is then
 * stored as text.
 */
#include "engine/language/LanguageRegistry.h"

#include "engine/language/EngineMessages.h"

#include <mutex>
#include <vector>

namespace mb {

namespace {

struct Entry {
    QString name;
    QString grammar;
    TextAfterProgram after;
    std::function<QString()> source; // the grammar, until it is read
};

std::mutex& sourceLock() {
    static std::mutex lock;
    return lock;
}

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
    // raiseEngineError throws, so nothing is returned here.
    raiseEngineError(EngineMessage::LanguageNotFound, name);
}

} // namespace

void RegisterScriptLanguage(const QString& name, const QString& grammar, TextAfterProgram after) {
    if (auto* entry = findEntry(name)) {
        entry->grammar = grammar;
        entry->after = after;
        // Clearing source stops a lazy grammar from an earlier registration from replacing this
        // text later.
        entry->source = nullptr;
    } else {
        registry().push_back(Entry{name, grammar, after, nullptr});
    }
}

void RegisterScriptLanguage(const QString& name, std::function<QString()> grammarSource, TextAfterProgram after) {
    if (auto* entry = findEntry(name)) {
        // The old text is dropped so that only the new source supplies the grammar.
        entry->grammar.clear();
        entry->after = after;
        entry->source = std::move(grammarSource);
    } else {
        registry().push_back(Entry{name, QString(), after, std::move(grammarSource)});
    }
}

QString GetScriptLanguage(const QString& name) {
    // The cast lets the first read store the grammar in the entry. The lock makes a single caller
    // run source and clear it, while other callers wait and then get the stored text.
    Entry& entry = const_cast<Entry&>(requireEntry(name));
    std::lock_guard<std::mutex> guard(sourceLock());
    if (entry.source) {
        entry.grammar = entry.source();
        entry.source = nullptr;
    }
    return entry.grammar;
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
