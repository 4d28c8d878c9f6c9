#pragma once

#include "runner/trust/ServerKey.h"

#include <QString>

#include <functional>
#include <vector>

namespace mb {

// The trusted server keys of one SFTP client. A key is trusted for the address
// and port it was stored for (as the script named the server), never for
// another server that presents the same key.
class SshTrustStore {
public:
    // Files are named address + "_" + port + "." + MD5 + ".srvkey".
    static constexpr const char* kFolderName = "SSHSrvKeys";
    static QString fileName(const QString& address, int port, const ServerKey& key);

    // Reads every "*.srvkey" file of folder (created when missing, 0700). A
    // file whose name or content does not parse is skipped and handed to skipped.
    void load(const QString& folder, const std::function<void(const QString& path)>& skipped);

    bool trusts(const QString& address, int port, const ServerKey& key) const;
    // The keys trusted for address and port.
    std::vector<ServerKey> keysFor(const QString& address, int port) const;
    void add(const QString& address, int port, const ServerKey& key);
    // Writes the key's file into folder (0600). False when the address cannot
    // be part of a file name or the file cannot be written.
    static bool save(const QString& folder, const QString& address, int port, const ServerKey& key);

    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }

private:
    struct Entry {
        QString address;
        int port;
        ServerKey key;
    };
    std::vector<Entry> entries_;
};

} // namespace mb
