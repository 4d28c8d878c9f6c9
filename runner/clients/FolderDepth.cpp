/*
 * Ends a remote folder walk that goes below kDeepestFolderLevel: checkFolderLevel hands the limit
 * message to the report callback first, then throws FolderTooDeep so the caller's walk unwinds.
 */
#include "runner/clients/FolderDepth.h"

namespace mb {

FolderTooDeep::FolderTooDeep(const QString& folder)
    : TransferError(teRemoteFailure, folder + QStringLiteral(": folders nested more than %1 levels deep; "
                                                             "the walk stops here")
                                                  .arg(kDeepestFolderLevel)) {}

void checkFolderLevel(int level, const QString& folder, const std::function<void(const QString&)>& report) {
    if (level <= kDeepestFolderLevel)
        return;
    const FolderTooDeep e(folder);
    report(QString::fromStdString(e.what()));
    throw e;
}

} // namespace mb
