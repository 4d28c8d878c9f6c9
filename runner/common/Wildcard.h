#pragma once

#include <QString>

namespace mb {

// Whether name matches a file-name pattern: "*" stands for any run of
// characters (also none), "?" for exactly one; everything else matches itself,
// case-sensitively unless caseSensitive is false.
bool MatchesWildcard(const QString& name, const QString& pattern, bool caseSensitive = true);
// Whether the pattern holds "*" or "?".
bool HasWildcards(const QString& pattern);

} // namespace mb
