/*
 * Turns a highlighter's keyword list into a lookup set and scans a page's identifiers to record
 * which variables hold listed types. scanKeywordPairs takes identifiers from IdentifierTokenizer,
 * drops keywords, and pairs each identifier that names a type with the identifier before it.
 * Upper-cased text is the key for the keyword set when case is ignored, for the type table and for
 * the recorded names.
 */
#include "IDE/core/KeywordScanner.h"

namespace mb {

namespace {

// Upper case into a buffer that keeps its capacity from one token to the next.
void upperInto(QStringView word, QString& buffer) {
    // The result always has the word's length; ASCII letters are shifted directly, and other
    // characters go through QChar::toUpper.
    buffer.resize(word.size());
    QChar* out = buffer.data();
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t u = word[i].unicode();
        out[i] = u >= 'a' && u <= 'z' ? QChar(char16_t(u - 32)) : (u < 128 ? QChar(u) : word[i].toUpper());
    }
}

} // namespace

ScanLanguage scanLanguageOf(HighlighterKind kind) {
    switch (kind) {
    case HighlighterKind::Pascal:
        return ScanLanguage::Pascal;
    case HighlighterKind::JavaScript:
        return ScanLanguage::JavaScript;
    case HighlighterKind::Cpp:
        return ScanLanguage::Cpp;
    case HighlighterKind::VBScript:
        return ScanLanguage::VBScript;
    }
    return ScanLanguage::None;
}

ScanKeywords makeScanKeywords(const QString& wordList, ScanLanguage language) {
    ScanKeywords keywords;
    // Only C++Script compares its keywords exactly.
    keywords.caseSensitive = language == ScanLanguage::Cpp;
    for (const QString& word : wordList.split(u' ', Qt::SkipEmptyParts)) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty())
            keywords.words.insert(keywords.caseSensitive ? trimmed : trimmed.toUpper());
    }
    return keywords;
}

bool scanKeywordPairs(QStringView text, ScanLanguage language, const ScanKeywords& keywords,
                      const TypeNames& types, KeywordPairs& pairs, const std::function<bool()>& stop) {
    // A page without a highlighter records nothing and counts as finished.
    if (language == ScanLanguage::None)
        return true;
    IdentifierTokenizer tokens(text, language);
    QStringView identifier;
    QStringView previous;
    QStringView last;
    QString upper;
    upper.reserve(64);
    while (tokens.next(identifier)) {
        // Checked once for each identifier before any work on it.
        if (stop && stop())
            return false;
        upperInto(identifier, upper);
        const bool keyword =
            keywords.caseSensitive
                ? keywords.words.contains(QString::fromRawData(identifier.data(), identifier.size()))
                : keywords.words.contains(upper);
        if (keyword)
            continue;
        previous = last;
        last = identifier;
        // The first identifier that is not a keyword has no predecessor to pair with.
        if (previous.isEmpty())
            continue;
        // Types are keyed by upper case, so "tftpsclient" finds the same entry as "TFTPSClient".
        const auto type = types.constFind(upper);
        if (type != types.constEnd())
            pairs.insert(previous.toString().toUpper(), type.value());
    }
    return true;
}

} // namespace mb
