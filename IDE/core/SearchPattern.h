#pragma once

#include <QString>

namespace mb {

// The control folds only ASCII letters when it ignores case, so "ärger"
// would miss "Ärger". Such a text is searched as a regular expression (the
// ECMAScript kind) that lists both cases of every cased letter and takes
// every other character literally: "Ärger?" -> "[äÄ][rR][gG][eE][rR]\?".

// True when ignoring case needs more than the control's ASCII folding.
bool needsCaseClasses(const QString& text);
QString caseClassPattern(const QString& text);

} // namespace mb
