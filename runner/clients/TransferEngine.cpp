#include "runner/clients/TransferEngine.h"

#include "runner/clients/FileMask.h"
#include "runner/clients/LocalFile.h"
#include "runner/clients/TransferEvents.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace mb {

namespace {

constexpr int kThrottleSliceMs = 50;

bool isFolder(const RemoteEntry& e) {
    return e.kind == RemoteEntry::Kind::Directory;
}

// An empty folder path is the session's current folder.
QString listable(const QString& folder) {
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

} // namespace

TransferEngine::TransferEngine(RemoteFileSystem& remote, TransferEvents& events)
    : remote_(remote), events_(events) {}

void TransferEngine::setSpeedLimits(int uploadKiBs, int downloadKiBs) {
    upLimit_ = std::max(0, uploadKiBs);
    downLimit_ = std::max(0, downloadKiBs);
}

bool TransferEngine::isSafeEntryName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

QString TransferEngine::join(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

TransferEngine::Plan TransferEngine::plan(TransferMode mode, qint64 sourceSize, qint64 targetSize) {
    Plan p;
    if (targetSize < 0)
        return p;
    switch (mode) {
    case TransferMode::Overwrite:
        break;
    case TransferMode::Skip:
        p.skip = true;
        break;
    case TransferMode::OverwriteIfDiffSize:
        p.skip = targetSize == sourceSize;
        break;
    case TransferMode::AppendToEnd:
        p.targetOffset = targetSize;
        p.truncate = false;
        break;
    case TransferMode::Resume:
        // A target longer than the source is not a piece of it: it is replaced.
        if (targetSize == sourceSize) {
            p.skip = true;
        } else if (targetSize < sourceSize) {
            p.sourceOffset = p.targetOffset = targetSize;
            p.truncate = false;
        }
        break;
    }
    return p;
}

template <class F> void TransferEngine::item(F&& work) {
    try {
        work();
    } catch (const TransferError& e) {
        if (e.fatal())
            throw;
        if (!firstError_)
            firstError_ = e;
    }
}

bool TransferEngine::announce(const QString& remotePath, const QString& localPath) {
    bool skip = false, cancel = false;
    events_.fileOperation(remotePath, localPath, skip, cancel);
    if (cancel)
        throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
    return !skip;
}

void TransferEngine::throttle(int limitKiBs) {
    if (limitKiBs <= 0)
        return;
    const double due = double(throttled_) / (double(limitKiBs) * 1024.0) * 1000.0;
    for (qint64 wait = qint64(due) - clock_.elapsed(); wait > 0; wait = qint64(due) - clock_.elapsed()) {
        if (!events_.messageLoop())
            throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(wait, kThrottleSliceMs)));
    }
}

void TransferEngine::blockMoved(qint64 total, qint64& current, qint64 bytes, int limitKiBs) {
    if (!clock_.isValid())
        clock_.start();
    moved_ += bytes;
    throttled_ += bytes;
    current += bytes;
    bool cancel = false;
    events_.progress(total, current, cancel);
    if (cancel)
        throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
    throttle(limitKiBs);
}

// ---- upload

void TransferEngine::uploadFiles(const QString& localFolder, const QString& mask, const QString& remoteFolder,
                                 TransferMode mode, bool caseSensitive, bool recursive) {
    firstError_.reset();
    uploadFolder(localFolder, mask, remoteFolder, mode, caseSensitive, recursive);
    if (firstError_)
        throw *firstError_;
}

void TransferEngine::uploadFolder(const QString& localFolder, const QString& mask,
                                  const QString& remoteFolder, TransferMode mode, bool caseSensitive,
                                  bool recursive) {
    const QDir dir(localFolder.isEmpty() ? QStringLiteral(".") : localFolder);
    if (!dir.exists())
        throw TransferError(teLocalNotFound, localFolder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);

    // One listing of the target instead of a look-up per file.
    std::map<QString, RemoteEntry> existing;
    std::optional<RemoteEntry> target = remote_.stat(listable(remoteFolder));
    if (!target)
        makePath(remoteFolder);
    else if (!isFolder(*target))
        throw TransferError(teRemoteFailure, remoteFolder + QStringLiteral(" is not a folder"));
    else
        for (RemoteEntry& e : remote_.list(listable(remoteFolder)))
            if (isSafeEntryName(e.name))
                existing.emplace(e.name, std::move(e));

    for (const QFileInfo& info : entries) {
        if (!info.isFile() || !matchesFileMask(info.fileName(), mask, caseSensitive))
            continue;
        std::optional<qint64> remoteSize;
        if (auto it = existing.find(info.fileName()); it != existing.end())
            remoteSize = it->second.size;
        item([&] {
            uploadOne(join(localFolder, info.fileName()), join(remoteFolder, info.fileName()), remoteSize,
                      mode);
        });
    }
    if (!recursive)
        return;
    for (const QFileInfo& info : entries) {
        if (!info.isDir() || info.isSymLink())
            continue;
        item([&] {
            uploadFolder(join(localFolder, info.fileName()) + u'/', mask,
                         join(remoteFolder, info.fileName()) + u'/', mode, caseSensitive, recursive);
        });
    }
}

void TransferEngine::uploadOne(const QString& localPath, const QString& remotePath,
                               std::optional<qint64> remoteSize, TransferMode mode) {
    const qint64 sourceSize = QFileInfo(localPath).size();
    const Plan p = plan(mode, sourceSize, remoteSize.value_or(-1));
    if (p.skip || !announce(remotePath, localPath))
        return;
    LocalReader source(localPath, p.sourceOffset);
    const qint64 total = source.size();
    qint64 current = p.sourceOffset;
    remote_.upload(source, remotePath, p.targetOffset, p.truncate,
                   [&](qint64 bytes) { blockMoved(total, current, bytes, upLimit_); });
    bool cancel = false;
    events_.progress(total, total, cancel);
    if (cancel)
        throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
}

// ---- download

std::vector<RemoteEntry> TransferEngine::safeEntries(const QString& folder) {
    std::vector<RemoteEntry> safe;
    for (RemoteEntry& e : remote_.list(listable(folder))) {
        if (e.name == u"." || e.name == u"..")
            continue;
        if (!isSafeEntryName(e.name)) {
            events_.warning(QStringLiteral("Skipped unsafe name \"%1\" listed in %2").arg(e.name, folder));
            continue;
        }
        safe.push_back(std::move(e));
    }
    std::sort(safe.begin(), safe.end(),
              [](const RemoteEntry& a, const RemoteEntry& b) { return a.name < b.name; });
    return safe;
}

void TransferEngine::downloadFiles(const QString& remoteFolder, const QString& mask,
                                   const QString& localFolder, TransferMode mode, bool caseSensitive,
                                   bool recursive) {
    firstError_.reset();
    downloadFolder(remoteFolder, mask, localFolder, mode, caseSensitive, recursive);
    if (firstError_)
        throw *firstError_;
}

void TransferEngine::downloadFolder(const QString& remoteFolder, const QString& mask,
                                    const QString& localFolder, TransferMode mode, bool caseSensitive,
                                    bool recursive) {
    std::vector<RemoteEntry> entries = safeEntries(remoteFolder);
    std::vector<QString> folders;
    for (RemoteEntry& e : entries) {
        const QString remotePath = join(remoteFolder, e.name);
        if (e.kind == RemoteEntry::Kind::Link) {
            // A linked file is fetched; a linked folder is not entered (it may loop).
            const std::optional<RemoteEntry> target = remote_.stat(remotePath);
            if (!target || target->kind != RemoteEntry::Kind::File)
                continue;
            e.kind = RemoteEntry::Kind::File;
            e.size = target->size;
        }
        if (isFolder(e)) {
            folders.push_back(e.name);
            continue;
        }
        if (e.kind != RemoteEntry::Kind::File || !matchesFileMask(e.name, mask, caseSensitive))
            continue;
        item([&] { downloadOne(remotePath, e.size, join(localFolder, e.name), mode); });
    }
    if (!recursive)
        return;
    for (const QString& name : folders) {
        const QString localSub = join(localFolder, name) + u'/';
        item([&] {
            if (!QDir().mkpath(localSub))
                throw TransferError(teLocalWrite, localSub);
            downloadFolder(join(remoteFolder, name) + u'/', mask, localSub, mode, caseSensitive, recursive);
        });
    }
}

void TransferEngine::downloadOne(const QString& remotePath, qint64 remoteSize, const QString& localPath,
                                 TransferMode mode) {
    const qint64 localSize = localFileSize(localPath);
    if (localSize == -2)
        throw TransferError(teLocalWrite, localPath + QStringLiteral(" is not a regular file"));
    const Plan p = plan(mode, remoteSize, localSize);
    if (p.skip || !announce(remotePath, localPath))
        return;
    LocalWriter target(localPath, p.truncate ? LocalWriter::Open::Truncate : LocalWriter::Open::Keep);
    qint64 current = p.sourceOffset;
    remote_.download(remotePath, p.sourceOffset, remoteSize, target, p.targetOffset,
                     [&](qint64 bytes) { blockMoved(remoteSize, current, bytes, downLimit_); });
    bool cancel = false;
    events_.progress(remoteSize, std::max(remoteSize, current), cancel);
    if (cancel)
        throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
}

// ---- folders

void TransferEngine::removeFiles(const QString& remoteFolder, const QString& mask, bool caseSensitive,
                                 bool recursive) {
    for (const RemoteEntry& e : safeEntries(remoteFolder)) {
        const QString path = join(remoteFolder, e.name);
        if (isFolder(e)) {
            if (recursive)
                removeFiles(path, mask, caseSensitive, recursive);
        } else if (matchesFileMask(e.name, mask, caseSensitive)) {
            remote_.removeFile(path);
        }
    }
}

void TransferEngine::removeDirectory(const QString& path, bool recursive) {
    if (recursive)
        for (const RemoteEntry& e : safeEntries(path)) {
            const QString sub = join(path, e.name);
            if (isFolder(e))
                removeDirectory(sub, true);
            else
                remote_.removeFile(sub);
        }
    remote_.removeDirectory(path);
}

void TransferEngine::makePath(const QString& path) {
    qsizetype from = path.startsWith(u'/') ? 1 : 0;
    while (from <= path.size()) {
        qsizetype slash = path.indexOf(u'/', from);
        if (slash < 0)
            slash = path.size();
        if (slash > from) {
            const QString prefix = path.left(slash);
            const std::optional<RemoteEntry> there = remote_.stat(prefix);
            if (!there || !isFolder(*there))
                remote_.makeDirectory(prefix);
        }
        from = slash + 1;
    }
}

} // namespace mb
