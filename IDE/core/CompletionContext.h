#pragma once

#include "IDE/core/KeywordScanner.h"
#include "IDE/core/MetaDataLists.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace mb {

// What the member pop-up shows for the text left of the caret on its line.
struct MemberQuery {
    QString word;          // W, the object the title names
    QString typeName;      // T, as "objnames.lul" spells it
    bool secondLevel;      // use T.sublul / T.submet
    QString title;         // W + " (instance of " + W's recorded type + ")"
    qsizetype filterStart; // where the typed part starts (just after the ".")
    QString filter;        // the typed part, which filters the items by name start
};

// W is the identifier before the last "." left of the caret and what follows
// that "." up to the caret is the filter (identifier characters only):
//   W a listed type             T = W                   "TFTPSClient."
//   W a recorded variable       T = W's type            "Cli.", "Cli.Up"
//   W a member of X ("X.W.")    T = X's type, 2nd level "Cli.Items."
//   W indexed ("X[i].", "X.W[i].")  2nd level of X's type
// The caret in the first column, or nothing to go on, shows nothing.
std::optional<MemberQuery> memberQueryAt(QStringView leftOfCaret, const KeywordPairs& assoc,
                                         const MetaDataLists& lists);

// The call the caret stands in and which of its parameters it is at.
struct CallQuery {
    int function;        // the function's line in LookupList
    int parameter;       // counted from 0
    qsizetype nameStart; // where the function's name starts
};

// Walks left from the caret counting commas, stepping over bracketed pairs
// "(...)" and over quoted texts, until an opening "(" follows the name of a
// listed function. "Upload(a, Foo(b, c), " is parameter 2 of Upload;
// "Upload(a, Bar(" with Bar not listed is parameter 1.
std::optional<CallQuery> callQueryAt(QStringView leftOfCaret, const MetaDataLists& lists);

// The parameter hint's text and the part to highlight for the parameter
// (offsets into the text); an empty range when the call has more arguments
// than the function has parameters.
struct ParameterHint {
    QString text;
    qsizetype highlightStart = 0;
    qsizetype highlightEnd = 0;
};

ParameterHint parameterHint(const QString& parameters, int parameter);

} // namespace mb
