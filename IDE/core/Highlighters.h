#pragma once

#include <QString>

#include <vector>

namespace mb {

// The four syntax highlighters the editor knows, told apart by kind.
enum class HighlighterKind { Cpp, JavaScript, VBScript, Pascal };

struct HighlighterInfo {
    HighlighterKind kind;
    QString languageName;     // "C/C++", "JavaScript", "MS VBScript", "Object Pascal"
    QString defaultFilter;    // caption and pattern joined by "|"
    QString defaultExtension; // what the save dialog appends to a name without extension
};

// The highlighters as the command module declares them.
const std::vector<HighlighterInfo>& knownHighlighters();
const HighlighterInfo& highlighterInfo(HighlighterKind kind);

// Highlighters listed by language name.
using HighlighterList = std::vector<const HighlighterInfo*>;

// Fills the list with the known highlighters (visited last to first, a name
// already listed is not added again), sorted by language name ignoring case.
// Unless keepExisting is set the list is cleared first.
void ListHighlighters(HighlighterList& list, bool keepExisting);

// The listed highlighters' default filters, each followed by "|".
QString JoinHighlighterFilters(const HighlighterList& list);

// The first listed highlighter whose filter patterns hold the extension
// (".qlavpas"), compared without regard to case; none for an empty extension.
const HighlighterInfo* FindHighlighterByExtension(const HighlighterList& list, const QString& extension);

// The last "." of the name's last component and what follows it; empty without one.
QString fileExtension(const QString& fileName);

} // namespace mb
