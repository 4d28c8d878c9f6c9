// Trusted SSH server keys: a ".srvkey" file's text in either form (the
// one-line form and the RFC 4716 block) and a key's wire form. A key that
// reads must write and read back as the same key, and a trust folder holding
// the file must load it under its name.
#include "FuzzSupport.h"

#include "runner/trust/ServerKey.h"
#include "runner/trust/SshTrustStore.h"

#include <QDir>

namespace {

void checkRoundTrip(const mb::ServerKey& key) {
    const std::optional<mb::ServerKey> again = mb::ServerKey::parse(key.toOpenSshLine());
    fuzz::check(again && again->type == key.type && again->blob == key.blob,
                "a key's one-line form reads back as the same key");
    const std::optional<mb::ServerKey> fromWire = mb::ServerKey::fromBlob(key.blob);
    fuzz::check(fromWire && fromWire->type == key.type, "a key's wire form reads back with its type");
    fuzz::check(key.md5Hex().size() == 32 && key.sha1Hex().size() == 40, "fingerprints have their length");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    const QByteArray bytes = in.rest();
    if (mode & 1) {
        if (const std::optional<mb::ServerKey> key = mb::ServerKey::fromBlob(bytes))
            checkRoundTrip(*key);
        return 0;
    }
    const std::optional<mb::ServerKey> key = mb::ServerKey::parse(bytes);
    if (key)
        checkRoundTrip(*key);
    if (mode & 2) {
        const QString folder = fuzz::scratchFolder() + QStringLiteral("/SSHSrvKeys");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        fuzz::writeScratchFile(QStringLiteral("SSHSrvKeys/host_22.0123.srvkey"), bytes);
        mb::SshTrustStore store;
        int skipped = 0;
        store.load(folder, [&skipped](const QString&) { ++skipped; });
        fuzz::check(store.size() + skipped == 1, "every trust file is loaded or skipped");
        if (key)
            fuzz::check(store.trusts(QStringLiteral("host"), 22, *key), "a loaded key is trusted for its server");
    }
    return 0;
}
