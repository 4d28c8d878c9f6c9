#include "runner/trust/SshTrustStore.h"

#include "shared/platform/DataPaths.h"

#include <QDir>
#include <QFile>

namespace mb {

namespace {

constexpr qint64 kMaxKeyFileSize = 64 * 1024;

// "address_port.md5.srvkey" -> address and port; false when the name is not of that form.
bool splitFileName(const QString& name, QString& address, int& port) {
    static const QString suffix = QStringLiteral(".srvkey");
    if (!name.endsWith(suffix))
        return false;
    const QString stem = name.left(name.size() - suffix.size());
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QString server = stem.left(dot);
    const qsizetype underscore = server.lastIndexOf(u'_');
    if (underscore <= 0)
        return false;
    bool ok = false;
    port = server.mid(underscore + 1).toInt(&ok);
    address = server.left(underscore);
    return ok && port > 0 && port <= 65535;
}

bool usableInFileName(const QString& address) {
    return !address.isEmpty() && address != u"." && address != u".." && !address.contains(u'/') &&
           !address.contains(QChar(0));
}

} // namespace

QString SshTrustStore::fileName(const QString& address, int port, const ServerKey& key) {
    return address + u'_' + QString::number(port) + u'.' + key.md5Hex() + QStringLiteral(".srvkey");
}

void SshTrustStore::load(const QString& folder, const std::function<void(const QString&)>& skipped) {
    ensurePrivateDir(folder);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.srvkey")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        QString address;
        int port = 0;
        std::optional<ServerKey> key;
        if (splitFileName(info.fileName(), address, port) && info.size() <= kMaxKeyFileSize) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                key = ServerKey::parse(f.readAll());
        }
        if (key)
            add(address, port, *key);
        else if (skipped)
            skipped(info.filePath());
    }
}

bool SshTrustStore::trusts(const QString& address, int port, const ServerKey& key) const {
    for (const Entry& e : entries_)
        if (e.port == port && e.address == address && e.key == key)
            return true;
    return false;
}

std::vector<ServerKey> SshTrustStore::keysFor(const QString& address, int port) const {
    std::vector<ServerKey> keys;
    for (const Entry& e : entries_)
        if (e.port == port && e.address == address)
            keys.push_back(e.key);
    return keys;
}

void SshTrustStore::add(const QString& address, int port, const ServerKey& key) {
    if (!trusts(address, port, key))
        entries_.push_back({address, port, key});
}

bool SshTrustStore::save(const QString& folder, const QString& address, int port, const ServerKey& key) {
    if (!usableInFileName(address) || !ensurePrivateDir(folder))
        return false;
    return writePrivateFile(folder + u'/' + fileName(address, port, key), key.toOpenSshLine());
}

} // namespace mb
