/*
 * Reads the text left of the caret on its line to decide what the two completion pop-ups show.
 * memberQueryAt steps back over the typed part, the dot and an optional bracketed index to the
 * object's name, and finds its type among the recorded variables or the listed types. callQueryAt
 * steps back counting commas to the nearest open call of a listed function. parameterHint turns
 * that parameter number into a marked stretch of the function's "; "-separated parameter list.
 */
#include "IDE/core/CompletionContext.h"

#include "IDE/core/IdentifierTokenizer.h"

#include <vector>

namespace mb {

namespace {

// The start of the identifier that ends at end (end itself when there is none).
qsizetype identifierStart(QStringView text, qsizetype end) {
    // For "Cli.Up" and end 6, it steps back over "Up" and returns 4.
    qsizetype start = end;
    while (start > 0 && isIdentifierChar(text[start - 1]))
        --start;
    return start;
}

// From a closing bracket at close, the position of its opening partner; -1 when unmatched.
qsizetype openingPartner(QStringView text, qsizetype close, QChar open, QChar shut,
                         const std::vector<bool>* quoted = nullptr) {
    // The count starts at the closing bracket itself, and nested pairs raise and lower it: in
    // "a[b[1]]", going back from 6 the depth goes 1, 2, 1, 0, and the result is 1.
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        // Quoted characters are skipped, so a bracket inside a text does not count.
        if (quoted && (*quoted)[static_cast<std::size_t>(i)])
            continue;
        if (text[i] == shut)
            ++depth;
        else if (text[i] == open && --depth == 0)
            return i;
    }
    return -1;
}

// Which characters stand inside '...' or "..." (the quotes included), so that
// commas and brackets in texts do not count.
std::vector<bool> quotedCharacters(QStringView text) {
    std::vector<bool> quoted(static_cast<std::size_t>(text.size()), false);
    QChar open;
    // Inside an open text a quote of the other kind is plain content; a text that is never closed
    // marks everything up to the end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (open.isNull()) {
            if (c == u'\'' || c == u'"') {
                open = c;
                quoted[static_cast<std::size_t>(i)] = true;
            }
        } else {
            quoted[static_cast<std::size_t>(i)] = true;
            if (c == open)
                open = QChar();
        }
    }
    return quoted;
}

} // namespace

std::optional<MemberQuery> memberQueryAt(QStringView left, const KeywordPairs& assoc,
                                         const MetaDataLists& lists) {
    if (left.isEmpty())
        return std::nullopt;
    // For "Cli.Items.Fi", filterStart is 10 and the dot is at 9.
    const qsizetype filterStart = identifierStart(left, left.size());
    const qsizetype dot = filterStart - 1;
    // dot < 1 rules out the caret right after the line start and a dot at position 0, which has no
    // name before it.
    if (dot < 1 || left[dot] != u'.')
        return std::nullopt;

    qsizetype wordEnd = dot;
    bool indexed = false;
    // An index is stepped over, so the word ends at its "["; open < 1 rejects a "[" with no room
    // for a name before it.
    if (left[wordEnd - 1] == u']') {
        const qsizetype open = openingPartner(left, wordEnd - 1, u'[', u']');
        if (open < 1)
            return std::nullopt;
        indexed = true;
        wordEnd = open;
    }
    const qsizetype wordStart = identifierStart(left, wordEnd);
    if (wordStart == wordEnd)
        return std::nullopt;
    QString word = left.mid(wordStart, wordEnd - wordStart).toString();

    // A recorded variable's type comes first; otherwise the name's listed type spelling is used.
    auto typeOf = [&](const QString& name) {
        const QString recorded = assoc.value(name.toUpper());
        return recorded.isEmpty() ? lists.typeSpelling(name) : recorded;
    };

    QString type;
    bool second = false;
    // A listed type name only counts without an index; an indexed word is looked up among the
    // recorded variables.
    if (!indexed && lists.isType(word)) {
        type = lists.typeSpelling(word);
    } else if (assoc.contains(word.toUpper())) {
        type = assoc.value(word.toUpper());
        second = indexed; // the default property's items
    } else if (wordStart >= 2 && left[wordStart - 1] == u'.') {
        // A member of an object: the second-level lists of the object's type.
        const qsizetype outerStart = identifierStart(left, wordStart - 1);
        // A dot with no identifier before it, as in "(W.", gives nothing.
        if (outerStart == wordStart - 1)
            return std::nullopt;
        word = left.mid(outerStart, wordStart - 1 - outerStart).toString();
        type = typeOf(word);
        second = true;
    }
    if (type.isEmpty())
        return std::nullopt;

    MemberQuery query;
    query.word = word;
    query.typeName = type;
    query.secondLevel = second;
    query.title = word + QStringLiteral(" (instance of ") + assoc.value(word.toUpper()) + u')';
    query.filterStart = filterStart;
    query.filter = left.mid(filterStart).toString();
    return query;
}

std::optional<CallQuery> callQueryAt(QStringView left, const MetaDataLists& lists) {
    const std::vector<bool> quoted = quotedCharacters(left);
    int commas = 0;
    // For "Upload(a, Foo(b, c), ", walking left, the ")" jumps to Foo's "(", the two commas
    // outside it are counted, and Upload's "(" ends the walk with parameter 2.
    for (qsizetype i = left.size() - 1; i >= 0; --i) {
        if (quoted[static_cast<std::size_t>(i)])
            continue;
        const QChar c = left[i];
        if (c == u',') {
            ++commas;
        } else if (c == u')') {
            const qsizetype open = openingPartner(left, i, u'(', u')', &quoted);
            if (open < 0)
                return std::nullopt;
            i = open; // the loop steps on to the character left of "("
        } else if (c == u'(') {
            qsizetype end = i;
            // Characters that are not part of an identifier, such as spaces between the name and
            // "(", are stepped over.
            while (end > 0 && !isIdentifierChar(left[end - 1]))
                --end;
            const qsizetype start = identifierStart(left, end);
            if (start < end) {
                // The "(" of an unlisted function does not end the walk, and the commas already
                // counted stay in the count.
                const int function = lists.functionIndex(left.mid(start, end - start).toString());
                if (function >= 0)
                    return CallQuery{function, commas, start};
            }
        }
    }
    return std::nullopt;
}

ParameterHint parameterHint(const QString& parameters, int parameter) {
    ParameterHint hint;
    hint.text = parameters;
    const QStringView separator = u"; ";
    qsizetype start = 0;
    // For "a: Integer; b: String" and parameter 1, start moves past the first "; " to 12, and end
    // is the text's size, 21.
    for (int i = 0; i < parameter; ++i) {
        const qsizetype next = parameters.indexOf(separator, start);
        // When there are more arguments than parameters, the whole text comes back with the empty
        // range 0 to 0.
        if (next < 0)
            return hint;
        start = next + separator.size();
    }
    qsizetype end = parameters.indexOf(separator, start);
    if (end < 0)
        end = parameters.size();
    hint.highlightStart = start;
    hint.highlightEnd = end;
    return hint;
}

} // namespace mb
