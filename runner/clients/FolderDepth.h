#pragma once

#include "runner/clients/TransferError.h"

#include <QString>

#include <functional>

namespace mb {

// The deepest level a walk into remote folders goes to (the folder the script
// named is level 0). A server that lists one more folder inside every folder,
// through a loop on its side or on purpose, would otherwise be walked until
// the stack gives out or for ever; no tree anyone keeps is this deep.
constexpr int kDeepestFolderLevel = 256;

// A walk found a folder below the deepest level. It ends the whole walk, not
// only that branch (a server that nests this deep may nest every branch so),
// and leaves the connection usable; the code is teRemoteFailure.
class FolderTooDeep : public TransferError {
public:
    explicit FolderTooDeep(const QString& folder);
};

// When folder, at level, lies below the deepest level: hands the error's text
// to report (the walk's level-4 line) and throws FolderTooDeep.
void checkFolderLevel(int level, const QString& folder, const std::function<void(const QString&)>& report);

} // namespace mb
