/*
 * Tests file names against transfer masks, folding both sides when case is ignored, and tells
 * single-file masks from wildcard ones.
 */
#include "runner/clients/FileMask.h"

#include "runner/common/Wildcard.h"

namespace mb {

bool matchesFileMask(const QString& name, const QString& mask, bool caseSensitive) {
    if (mask.isEmpty() || mask == u"*.*")
        return true;
    if (caseSensitive)
        return MatchesWildcard(name, mask);
    return MatchesWildcard(name.toCaseFolded(), mask.toCaseFolded());
}

bool namesOneFile(const QString& mask) {
    return !mask.isEmpty() && !mask.contains(u'*') && !mask.contains(u'?');
}

} // namespace mb
