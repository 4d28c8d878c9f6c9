#pragma once

#include "runner/clients/RemoteFileSystem.h"

#include <QString>

struct sftp_file_struct;

namespace mb {

class LocalReader;
class NetworkWatch;

// Sends a file over an open SFTP handle with up to kDepth WRITE requests in
// flight. libssh has no asynchronous write: the requests go out on the SFTP
// session's channel as SFTP version 3 WRITE packets, and the server's STATUS
// replies are read from that channel here, in whatever order they come. No
// other SFTP call may run on the session meanwhile; when send returns, every
// reply has been read, so libssh's own calls find the channel as they left
// it. A failed STATUS or a local read error stops further requests; the
// replies still due are read, then the first failure is thrown. A reply that
// cannot be a STATUS to one of the requests leaves the channel out of step
// and throws teConnectionLost: the connection must not be used again.
class SftpWritePipeline {
public:
    static constexpr int kDepth = 32;
    static constexpr qint64 kBlock = 128 * 1024;

    // watch, when given, is told of each block sent and each reply read.
    SftpWritePipeline(sftp_file_struct* file, NetworkWatch* watch, QString path);

    // Sends source from its position on, to the remote offset at and on;
    // moved(n) once the server has confirmed each block of n bytes.
    void send(LocalReader& source, qint64 at, const BlockMoved& moved);

private:
    sftp_file_struct* file_;
    NetworkWatch* watch_;
    QString path_;
};

} // namespace mb
