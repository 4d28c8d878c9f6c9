#pragma once

#include "runner/clients/RemoteFileSystem.h"

struct sftp_attributes_struct;

namespace mb {

// A name-list entry or the attributes of a stat answer, as the transfer
// layer sees them.
RemoteEntry remoteEntryFrom(const sftp_attributes_struct& a);

} // namespace mb
