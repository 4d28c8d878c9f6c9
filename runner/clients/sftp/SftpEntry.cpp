/*
 * Turns the attributes libssh returns for a listed entry or a stat into a RemoteEntry, keeping
 * size, time and permissions only where the attribute flags say the server sent them.
 */
#include "runner/clients/sftp/SftpEntry.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace mb {

RemoteEntry remoteEntryFrom(const sftp_attributes_struct& a) {
    RemoteEntry e;
    e.name = QString::fromUtf8(a.name ? a.name : "");
    switch (a.type) {
    case SSH_FILEXFER_TYPE_REGULAR:
        e.kind = RemoteEntry::Kind::File;
        break;
    case SSH_FILEXFER_TYPE_DIRECTORY:
        e.kind = RemoteEntry::Kind::Directory;
        break;
    case SSH_FILEXFER_TYPE_SYMLINK:
        e.kind = RemoteEntry::Kind::Link;
        break;
    default:
        e.kind = RemoteEntry::Kind::Other;
    }
    if (a.flags & SSH_FILEXFER_ATTR_SIZE) {
        e.size = qint64(a.size);
        e.hasSize = true;
    }
    // The 32-bit time is taken first; the 64-bit one only when its flag alone is set.
    if (a.flags & SSH_FILEXFER_ATTR_ACMODTIME)
        e.modified = QDateTime::fromSecsSinceEpoch(qint64(a.mtime));
    else if (a.flags & SSH_FILEXFER_ATTR_MODIFYTIME)
        e.modified = QDateTime::fromSecsSinceEpoch(qint64(a.mtime64));
    if (a.flags & SSH_FILEXFER_ATTR_PERMISSIONS) {
        e.permissions = a.permissions & 0777;
        e.hasPermissions = true;
    }
    // Without an owner or group name, the numeric id stands as text: uid 1000 gives "1000".
    e.owner = a.owner ? QString::fromUtf8(a.owner) : QString::number(a.uid);
    e.group = a.group ? QString::fromUtf8(a.group) : QString::number(a.gid);
    return e;
}

} // namespace mb
