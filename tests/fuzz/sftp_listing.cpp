// SFTP name lists and stat answers as the transfer layer sees them: each
// entry goes through the same conversion as a libssh answer, a fake server
// lists them for every folder, and the shared transfer layer downloads,
// deletes and lists. Whatever the names, nothing may land outside the
// download folder and nothing outside the named remote folder may be deleted.
#include "FuzzSupport.h"

#include "runner/clients/FileTransferClient.h"
#include "runner/clients/RemoteFileSystem.h"
#include "runner/clients/TransferEngine.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/sftp/SftpEntry.h"
#include "runner/core/TMF.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// One attribute record of a name list, filled from the input.
mb::RemoteEntry attributesFrom(fuzz::Input& in) {
    QByteArray name = in.chunk(24);
    QByteArray owner = in.chunk(8);
    QByteArray group = in.chunk(8);
    sftp_attributes_struct a{};
    a.name = name.data();
    const std::uint8_t bits = in.byte();
    a.owner = (bits & 1) ? owner.data() : nullptr;
    a.group = (bits & 2) ? group.data() : nullptr;
    a.flags = in.u32();
    a.type = in.byte() % 6;
    a.size = (bits & 4) ? in.u64() : in.byte();
    a.uid = in.u32();
    a.gid = in.u32();
    a.permissions = in.u32();
    a.mtime = in.u32();
    a.mtime64 = in.u64();
    return mb::remoteEntryFrom(a);
}

// A server whose every folder lists the same entries, down to a depth.
class FakeServer : public mb::RemoteFileSystem {
public:
    std::vector<mb::RemoteEntry> entries;
    int depth = 0;
    mb::RemoteEntry statAnswer;
    QStringList removed;

    std::vector<mb::RemoteEntry> list(const QString& folder) override {
        std::vector<mb::RemoteEntry> listed;
        for (const mb::RemoteEntry& e : entries)
            if (e.kind != mb::RemoteEntry::Kind::Directory || folder.count(u'/') < depth)
                listed.push_back(e);
        return listed;
    }
    std::optional<mb::RemoteEntry> stat(const QString& path) override {
        if (statAnswer.name.isEmpty())
            return std::nullopt;
        mb::RemoteEntry e = statAnswer;
        e.name = path.mid(path.lastIndexOf(u'/') + 1);
        return e;
    }
    void makeDirectory(const QString&) override {}
    void removeFile(const QString& path) override { removed << path; }
    void removeDirectory(const QString& path) override { removed << path; }
    void rename(const QString&, const QString&) override {}
    void upload(mb::LocalReader&, const QString&, qint64, bool, unsigned, const mb::BlockMoved&) override {}
    void download(const QString&, qint64 offset, qint64 size, mb::DownloadSink& target,
                  const mb::BlockMoved& moved) override {
        target.opened();
        const qint64 n = std::min<qint64>(size - offset, 16);
        if (n <= 0)
            return;
        target.write(offset, "0123456789abcdef", n);
        moved(n);
    }
};

class Client : public mb::FileTransferClient {
public:
    explicit Client(FakeServer& server) : server_(server) {}
    mb::TransferEvents& events() { return *this; }

protected:
    mb::RemoteFileSystem& remote() override { return server_; }
    int defaultPort() const override { return 22; }

private:
    FakeServer& server_;
};

// Every path that the download left in the scratch folder.
QStringList filesIn(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    return paths;
}

// A path the engine handed to the server for deletion: the folder, then safe names only.
bool insideFolder(const QString& path, const QString& folder) {
    if (!path.startsWith(folder))
        return false;
    for (const QString& part : path.mid(folder.size()).split(u'/'))
        if (!part.isEmpty() && !mb::TransferEngine::isSafeEntryName(part))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    mb::MF().SyncUI = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    FakeServer server;
    server.depth = in.byte() % 4;
    const int mode = in.byte();
    const QString mask = QString::fromUtf8(in.chunk(8));
    const bool recursive = (mode & 1) != 0;
    const int action = (mode >> 1) % 6;
    server.statAnswer = attributesFrom(in);
    for (int i = 0; i < 16 && !in.atEnd(); ++i)
        server.entries.push_back(attributesFrom(in));

    const QString root = fuzz::scratchFolder();
    const QString local = root + QStringLiteral("/down/");
    QDir(local).removeRecursively();
    QDir().mkpath(local);

    Client client(server);
    client.setCaseSensitive((mode & 0x80) != 0);
    client.DownloadFiles(QStringLiteral("/srv/in"), mask.isEmpty() ? QStringLiteral("*") : mask, local,
                         recursive, action);
    client.Download(QStringLiteral("/srv/in/") + QString::fromUtf8(in.chunk(8)), local, recursive, action);
    for (const QString& path : filesIn(root))
        fuzz::check((path + u'/').startsWith(local), "a download stays in its folder", path);

    mb::TransferEngine engine(server, client.events());
    try {
        engine.removeFiles(QStringLiteral("/srv/in/"), mask, (mode & 0x80) != 0, recursive);
        engine.removeDirectory(QStringLiteral("/srv/old"), recursive);
    } catch (const std::exception&) {
    }
    for (const QString& path : server.removed)
        fuzz::check(insideFolder(path, QStringLiteral("/srv/in/")) ||
                        insideFolder(path, QStringLiteral("/srv/old")),
                    "only the named folder's entries are deleted", path);
    return 0;
}
