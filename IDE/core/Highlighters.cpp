/*
 * Holds the fixed table of the four highlighters and helpers that work on lists of pointers into
 * it: building a sorted list, joining the listed filters, and finding a highlighter by file
 * extension. The table is a function-local static that lives until the program ends, so the
 * pointers the lists hold stay valid after each call returns.
 */
#include "IDE/core/Highlighters.h"

#include <algorithm>

namespace mb {

const std::vector<HighlighterInfo>& knownHighlighters() {
    // The save extensions are the script extensions MallowbrineEx runs.
    static const std::vector<HighlighterInfo> all = {
        {HighlighterKind::Cpp, QStringLiteral("C/C++"),
         QStringLiteral("Mallowbrine C++Script (*.qlavcpp)|*.qlavcpp"), QStringLiteral(".qlavcpp")},
        {HighlighterKind::JavaScript, QStringLiteral("JavaScript"),
         QStringLiteral("Mallowbrine JavaScript (*.qlavjs)|*.qlavjs"), QStringLiteral(".qlavjs")},
        {HighlighterKind::VBScript, QStringLiteral("MS VBScript"),
         QStringLiteral("Mallowbrine BasicScript (*.qlavbas)|*.qlavbas"), QStringLiteral(".qlavbas")},
        {HighlighterKind::Pascal, QStringLiteral("Object Pascal"),
         QStringLiteral("Mallowbrine PascalScript (*.qlavpas)|*.qlavpas"), QStringLiteral(".qlavpas")},
    };
    return all;
}

const HighlighterInfo& highlighterInfo(HighlighterKind kind) {
    const auto& all = knownHighlighters();
    // Each HighlighterKind value has an entry in the table, so the iterator that find_if returns
    // can be dereferenced.
    return *std::find_if(all.begin(), all.end(), [kind](const HighlighterInfo& h) { return h.kind == kind; });
}

void ListHighlighters(HighlighterList& list, bool keepExisting) {
    if (!keepExisting)
        list.clear();
    const auto& all = knownHighlighters();
    // A highlighter counts as listed when its languageName matches; with keepExisting set, entries
    // already in the list stay and no second one of the same name is added.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const bool listed = std::any_of(list.begin(), list.end(), [&](const HighlighterInfo* h) {
            return h->languageName == it->languageName;
        });
        if (!listed)
            list.push_back(&*it);
    }
    // Ignoring case, the result reads "C/C++", "JavaScript", "MS VBScript", "Object Pascal".
    std::stable_sort(list.begin(), list.end(), [](const HighlighterInfo* a, const HighlighterInfo* b) {
        return a->languageName.compare(b->languageName, Qt::CaseInsensitive) < 0;
    });
}

QString JoinHighlighterFilters(const HighlighterList& list) {
    QString joined;
    for (const HighlighterInfo* h : list) {
        // Null pointers and empty filters add nothing.
        if (!h || h->defaultFilter.isEmpty())
            continue;
        joined += h->defaultFilter;
        // A "|" is added only when the filter lacks one at its end; the table's filters end in a
        // pattern, so each of them gets one.
        if (!joined.endsWith(QLatin1Char('|')))
            joined += QLatin1Char('|');
    }
    return joined;
}

const HighlighterInfo* FindHighlighterByExtension(const HighlighterList& list, const QString& extension) {
    const QString ext = extension.toLower();
    if (ext.isEmpty())
        return nullptr;
    for (const HighlighterInfo* h : list) {
        if (!h)
            continue;
        const QString filter = h->defaultFilter.toLower();
        const qsizetype bar = filter.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        const QString patterns = filter.mid(bar + 1);
        const qsizetype at = patterns.indexOf(ext);
        if (at < 0)
            continue;
        const qsizetype end = at + ext.size();
        // The match must end the pattern text or stand before ";", so ".qlav" found inside
        // "*.qlavcpp" is rejected because "c" follows it.
        if (end == patterns.size() || patterns.at(end) == QLatin1Char(';'))
            return h;
    }
    return nullptr;
}

QString fileExtension(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last "/" belongs to a folder name: "a.d/file" gives an empty result, while
    // "x.qlavpas" gives ".qlavpas".
    if (dot < 0 || dot < slash)
        return {};
    return fileName.mid(dot);
}

} // namespace mb
