#pragma once

#include "IDE/core/Highlighters.h"
#include "IDE/core/IdentifierTokenizer.h"
#include "IDE/core/MetaDataLists.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace mb {

// A page's AssocList: the variables whose type the scanner found, as
// upper-case name -> the type's spelling in "objnames.lul". Lookups ignore
// case by upper-casing the name first.
using KeywordPairs = QHash<QString, QString>;

// The words of a language that are not identifiers. C++Script's keywords are
// lower case and compared exactly; the other languages compare them ignoring
// case (the words are then held in upper case).
struct ScanKeywords {
    QSet<QString> words;
    bool caseSensitive = false;
};

// The language a highlighter's scanner reads.
ScanLanguage scanLanguageOf(HighlighterKind kind);

// From a highlighter's keyword list (words separated by blanks).
ScanKeywords makeScanKeywords(const QString& wordList, ScanLanguage language);

// Walks the identifiers that are not keywords, remembering the previous one P
// and the last one L; whenever L names a listed type and P exists, P is
// recorded with that type (a later pair for the same name replaces the
// earlier one). So "var Cli: TFTPSClient;" and "Cli := TFTPSClient.Create;"
// record Cli, while "var A, B: TFTPSClient;" records only B.
//
// stop is asked between tokens; once it says true the scan gives up and
// returns false, leaving pairs incomplete.
bool scanKeywordPairs(QStringView text, ScanLanguage language, const ScanKeywords& keywords,
                      const TypeNames& types, KeywordPairs& pairs, const std::function<bool()>& stop);

} // namespace mb
