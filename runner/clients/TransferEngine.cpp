/*
 * Drives uploads, downloads and removals over a RemoteFileSystem, walking folders depth-first with
 * a folder's files before its subfolders. Each file or subfolder runs inside item, which reports a
 * non-fatal TransferError and keeps the first one, for throwRemembered to throw when the public
 * call ends; FolderTooDeep and fatal errors escape at once. plan turns the mode and the two sizes
 * into skip, offsets and truncation. Every block goes through blockMoved, which counts bytes,
 * reports progress, sees cancellation and sleeps in throttle to hold the speed limit.
 */
#include "runner/clients/TransferEngine.h"

#include "runner/clients/FileMask.h"
#include "runner/clients/FolderDepth.h"
#include "runner/clients/LocalSource.h"
#include "runner/clients/LocalTarget.h"
#include "runner/clients/TransferEvents.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace mb {

namespace {

// The longest single sleep in throttle, so messageLoop is asked, and cancellation seen, at least
// this often while waiting.
constexpr int kThrottleSliceMs = 50;
// A target that is there, of a length the server does not give.
constexpr qint64 kUnknownLength = -2;

// Only Directory counts; a Link is not a folder here, even one that points at a folder.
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
    // A negative limit is stored as 0, which throttle takes as no limit.
    upLimit_ = std::max(0, uploadKiBs);
    downLimit_ = std::max(0, downloadKiBs);
}

bool TransferEngine::isSafeEntryName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// For example folder "a" gives "a/b", folder "a/" gives "a/b", and an empty folder gives "b".
QString TransferEngine::join(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

TransferEngine::Plan TransferEngine::plan(TransferMode mode, qint64 sourceSize, qint64 targetSize) {
    Plan p;
    // Of a target of unknown length no size can be compared, nor a piece
    // told: it is replaced (appending is refused before).
    if (targetSize == kUnknownLength) {
        // Only Skip skips; every other mode, including Resume and OverwriteIfDiffSize, replaces
        // the target from the start.
        p.skip = mode == TransferMode::Skip;
        return p;
    }
    // -1, no target: the defaults stand, so the whole source is sent from offset 0 with
    // truncation, whatever the mode.
    if (targetSize < 0)
        return p;
    // In a download the source size is -1 when the listing gave none; then OverwriteIfDiffSize
    // never skips and Resume always replaces, since any existing length exceeds -1.
    switch (mode) {
    case TransferMode::Overwrite:
        break;
    case TransferMode::Skip:
        p.skip = true;
        break;
    case TransferMode::OverwriteIfDiffSize:
        // Example: a source of 1000 and a target of 1000 skip; a target of 999 or 1001 is
        // replaced.
        p.skip = targetSize == sourceSize;
        break;
    case TransferMode::AppendToEnd:
        // The source is still read from 0: all of it goes after the target's current end.
        p.targetOffset = targetSize;
        p.truncate = false;
        break;
    case TransferMode::Resume:
        // A target longer than the source is not a piece of it: it is replaced.
        if (targetSize == sourceSize) {
            p.skip = true;
        } else if (targetSize < sourceSize) {
            // Example: a source of 1000 and a target of 400 both start at 400, and the remaining
            // 600 bytes are added without emptying the target.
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
    } catch (const FolderTooDeep&) {
        // Let through before TransferError is looked at, so it always ends the walk.
        throw;
    } catch (const TransferError& e) {
        if (e.fatal())
            throw;
        // Non-fatal: reported now and kept if it is the first, and the caller's loop goes on with
        // its next item.
        events_.failure(QString::fromStdString(e.what()));
        remember(e);
    }
}

void TransferEngine::enter(const QString& folder, int level) {
    checkFolderLevel(level, folder, [this](const QString& text) { events_.failure(text); });
}

void TransferEngine::remember(const TransferError& e) {
    // Only the first error of a walk is kept; later ones were already reported through failure.
    if (!firstError_)
        firstError_ = e;
}

void TransferEngine::throwRemembered() {
    if (firstError_) {
        // Copied and cleared before the throw, so the engine keeps nothing of this walk's errors.
        const TransferError e = *firstError_;
        firstError_.reset();
        throw e;
    }
}

bool TransferEngine::announce(const QString& remotePath, const QString& localPath) {
    bool skip = false, cancel = false;
    events_.fileOperation(remotePath, localPath, skip, cancel);
    // Cancel is checked before skip, so it wins when the handler sets both.
    if (cancel)
        throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
    return !skip;
}

void TransferEngine::throttle(int limitKiBs) {
    if (limitKiBs <= 0)
        return;
    // due is when the bytes counted so far may have moved at the limit. Example: 512000 bytes at
    // 100 KiB/s give 512000 / 102400 * 1000 = 5000 ms; with 3200 ms elapsed, the loop sleeps about
    // 1800 ms in slices of at most 50 ms.
    const double due = double(throttled_) / (double(limitKiBs) * 1024.0) * 1000.0;
    // Recomputed from the clock after each slice, so time spent in messageLoop counts toward the
    // wait.
    for (qint64 wait = qint64(due) - clock_.elapsed(); wait > 0; wait = qint64(due) - clock_.elapsed()) {
        if (!events_.messageLoop())
            throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(wait, kThrottleSliceMs)));
    }
}

void TransferEngine::blockMoved(qint64 total, qint64& current, qint64 bytes, int limitKiBs) {
    // The clock starts with the first block this engine moves and is never restarted, and
    // throttled_ is never cleared; both limits thus work on the average rate since that block,
    // across files and across uploads and downloads.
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
    // Reset for each call: both feed the checks at the end.
    firstError_.reset();
    matched_ = 0;
    // Unknown has the named folder looked up, and created if it is missing, instead of taken as
    // known.
    uploadFolder(localFolder, mask, remoteFolder, RemoteFolder::Unknown, mode, caseSensitive, recursive);
    throwRemembered();
    // Checked after throwRemembered, so a remembered failure wins over "no such file"; only zero
    // matches with a single-file mask are an error.
    if (matched_ == 0 && namesOneFile(mask))
        throw TransferError(teLocalNotFound, join(localFolder, mask) + QStringLiteral(": no such file"));
}

void TransferEngine::uploadFolder(const QString& localFolder, const QString& mask,
                                  const QString& remoteFolder, RemoteFolder known, TransferMode mode,
                                  bool caseSensitive, bool recursive) {
    // A subfolder to enter once the files are sent, with what the target's
    // listing said of it.
    struct Sub {
        LocalEntry entry;
        RemoteFolder known = RemoteFolder::Missing;
        bool blocked = false; // something other than a folder stands there
    };
    // Filled only when recursive, and entered after the block below has freed both listings.
    std::vector<Sub> subs;
    // A name that is not UTF-8 has no text that could name it on the server
    // or in the script: it is skipped, and the transfer counts it as failed.
    const auto unnamed = [&](const LocalEntry& e) {
        events_.warning(QStringLiteral("Skipped %1: the name is not valid UTF-8")
                            .arg(join(localFolder, escapedLocalName(e.raw))));
        // Remembered, so the walk goes on but the call ends in failure.
        remember(TransferError(teLocalRead, join(localFolder, escapedLocalName(e.raw))));
    };
    {
        // Both listings end here: below this folder the walk holds neither.
        std::vector<LocalEntry> entries = listLocalFolder(localFolder);

        // One listing of the target instead of a look-up per file. The folder
        // the script named is taken as it is (a link there is the user's
        // choice); folders below it were checked in their parent's listing.
        std::map<QString, RemoteEntry> existing;
        // Only the named folder comes in as Unknown; subfolders come in as Missing or Present from
        // their parent's listing.
        if (known == RemoteFolder::Unknown) {
            const std::optional<RemoteEntry> target = remote_.stat(listable(remoteFolder));
            // Thrown outside item, so a non-folder at the named path fails the whole upload.
            if (target && !isFolder(*target))
                throw TransferError(teRemoteFailure, remoteFolder + QStringLiteral(": not a folder"));
            known = target ? RemoteFolder::Present : RemoteFolder::Missing;
            if (!target)
                makePath(remoteFolder);
        } else if (known == RemoteFolder::Missing) {
            // Its parent was just listed, so one makeDirectory is enough; the trailing slash is
            // dropped for that call.
            remote_.makeDirectory(remoteFolder.endsWith(u'/') ? remoteFolder.chopped(1) : remoteFolder);
        }
        // A folder just made is not listed: existing stays empty and every file is sent as new.
        if (known == RemoteFolder::Present)
            for (RemoteEntry& e : remote_.list(listable(remoteFolder)))
                if (isSafeEntryName(e.name))
                    existing.emplace(e.name, std::move(e));

        for (const LocalEntry& e : entries) {
            if (e.kind != LocalEntry::Kind::File || !matchesFileMask(e.name, mask, caseSensitive))
                continue;
            // Counted before the name check, so a file with a bad name counts as matched and the
            // call fails through the remembered error, not as "no such file".
            ++matched_;
            if (!e.validName) {
                unnamed(e);
                continue;
            }
            const QString remotePath = join(remoteFolder, e.name);
            // Stays empty when the listing has no such name, which plan then gets as -1, no
            // target.
            std::optional<qint64> remoteSize;
            const auto there = existing.find(e.name);
            item([&] {
                if (there != existing.end()) {
                    // Never written through: a link, a folder or anything else stays as it is.
                    if (there->second.kind != RemoteEntry::Kind::File)
                        throw TransferError(teRemoteFailure, remotePath + QStringLiteral(": not a plain file"));
                    remoteSize = there->second.size;
                    // The listing gave no length: the file's own entry may.
                    if (!there->second.hasSize) {
                        const std::optional<RemoteEntry> own = remote_.stat(remotePath);
                        // Neither gave a length: kUnknownLength makes plan replace the file (or
                        // skip it under Skip) and makes AppendToEnd fail in uploadOne.
                        remoteSize = own && own->hasSize ? own->size : kUnknownLength;
                    }
                }
                uploadOne(join(localFolder, e.name), remotePath, remoteSize, mode);
            });
        }
        if (!recursive)
            return;
        // entries may be moved from here on: the file pass is done with them.
        for (LocalEntry& e : entries) {
            if (e.kind != LocalEntry::Kind::Folder)
                continue;
            Sub sub{std::move(e)};
            // A subfolder missing from the target listing keeps Missing and is made with one
            // makeDirectory when entered.
            if (const auto there = existing.find(sub.entry.name); sub.entry.validName && there != existing.end()) {
                sub.blocked = !isFolder(there->second);
                sub.known = RemoteFolder::Present;
            }
            subs.push_back(std::move(sub));
        }
    }
    for (const Sub& sub : subs) {
        if (!sub.entry.validName) {
            unnamed(sub.entry);
            continue;
        }
        // Subfolder paths end in "/", as the engine expects of every folder path.
        const QString remoteSub = join(remoteFolder, sub.entry.name) + u'/';
        item([&] {
            // Thrown inside item, so a file or link where the folder should be fails only this
            // subfolder.
            if (sub.blocked)
                throw TransferError(teRemoteFailure, remoteSub + QStringLiteral(": not a plain folder"));
            uploadFolder(join(localFolder, sub.entry.name) + u'/', mask, remoteSub, sub.known, mode, caseSensitive,
                         recursive);
        });
    }
}

void TransferEngine::uploadOne(const QString& localPath, const QString& remotePath,
                               std::optional<qint64> remoteSize, TransferMode mode) {
    const qint64 sourceSize = QFileInfo(localPath).size();
    // Appending needs the target's end; plan would replace a target of unknown length, so
    // AppendToEnd is refused here before it.
    if (remoteSize == kUnknownLength && mode == TransferMode::AppendToEnd)
        throw TransferError(teRemoteFailure, remotePath + QStringLiteral(": the server gives no length to append to"));
    const Plan p = plan(mode, sourceSize, remoteSize.value_or(-1));
    if (p.skip || !announce(remotePath, localPath))
        return;
    // Reading starts at the plan's source offset.
    LocalReader source(localPath, p.sourceOffset);
    const qint64 total = source.size();
    // Progress counts on from the offset, so a resumed file does not report from zero.
    qint64 current = p.sourceOffset;
    remote_.upload(source, remotePath, p.targetOffset, p.truncate, source.permissions(),
                   [&](qint64 bytes) { blockMoved(total, current, bytes, upLimit_); });
    source.checkUnchanged();
    bool cancel = false;
    // A last report at total, so the handler sees the file finished even when no block was
    // reported.
    events_.progress(total, total, cancel);
    if (cancel)
        throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
}

// ---- download

std::vector<RemoteEntry> TransferEngine::safeEntries(const QString& folder) {
    std::vector<RemoteEntry> entries = remote_.list(listable(folder));
    // In place: a large listing is never held twice.
    const auto end = std::remove_if(entries.begin(), entries.end(), [&](const RemoteEntry& e) {
        // "." and ".." are dropped without a warning; only other unsafe names are warned about.
        if (e.name == u"." || e.name == u"..")
            return true;
        if (isSafeEntryName(e.name))
            return false;
        events_.warning(QStringLiteral("Skipped unsafe name \"%1\" listed in %2").arg(e.name, folder));
        return true;
    });
    entries.erase(end, entries.end());
    // Sorted so files are handled in name order, whatever order the server lists them in.
    std::sort(entries.begin(), entries.end(),
              [](const RemoteEntry& a, const RemoteEntry& b) { return a.name < b.name; });
    return entries;
}

void TransferEngine::downloadFiles(const QString& remoteFolder, const QString& mask,
                                   const QString& localFolder, TransferMode mode, bool caseSensitive,
                                   bool recursive) {
    firstError_.reset();
    matched_ = 0;
    // tree_ points at this local object only while the walk runs, and is cleared on each way out
    // before the object goes away.
    LocalTree tree(localFolder);
    tree_ = &tree;
    try {
        downloadFolder(remoteFolder, mask, localFolder, mode, caseSensitive, recursive, 0);
    } catch (...) {
        tree_ = nullptr;
        throw;
    }
    tree_ = nullptr;
    throwRemembered();
    if (matched_ == 0 && namesOneFile(mask))
        throw TransferError(teRemoteNotFound, join(remoteFolder, mask) + QStringLiteral(": no such file"));
}

void TransferEngine::downloadFolder(const QString& remoteFolder, const QString& mask,
                                    const QString& localFolder, TransferMode mode, bool caseSensitive,
                                    bool recursive, int level) {
    // level is 0 for the named folder and one more for each subfolder below it.
    enter(remoteFolder, level);
    // Of the listing only the names of the subfolders to enter outlive the
    // files: the walk below holds no listing of the folders above it.
    std::vector<QString> folders;
    {
        std::vector<RemoteEntry> entries = safeEntries(remoteFolder);
        for (RemoteEntry& e : entries) {
            const QString remotePath = join(remoteFolder, e.name);
            if (e.kind == RemoteEntry::Kind::Link) {
                // A linked file is fetched; a linked folder is not entered (it may loop).
                std::optional<RemoteEntry> target = remote_.stat(remotePath);
                // stat follows the link; a missing target, a folder or anything else is passed
                // over without counting as a match.
                if (!target || target->kind != RemoteEntry::Kind::File)
                    continue;
                // The link's own name is kept, so the local file is named as listed.
                target->name = e.name;
                e = std::move(*target);
            }
            if (isFolder(e)) {
                if (recursive)
                    folders.push_back(e.name);
                continue;
            }
            if (e.kind != RemoteEntry::Kind::File || !matchesFileMask(e.name, mask, caseSensitive))
                continue;
            ++matched_;
            // e may be the link's target by now, with the link's name.
            item([&] { downloadOne(remotePath, e, join(localFolder, e.name), mode); });
        }
    }
    // A local folder is made only when a file goes into it (LocalTree).
    for (const QString& name : folders)
        item([&] {
            const QString localSub = join(localFolder, name) + u'/';
            // A local path that is too long fails this subfolder as an item, before anything below
            // it is listed.
            LocalTree::checkLength(localSub);
            downloadFolder(join(remoteFolder, name) + u'/', mask, localSub, mode, caseSensitive, recursive,
                           level + 1);
        });
}

void TransferEngine::downloadOne(const QString& remotePath, const RemoteEntry& entry,
                                 const QString& localPath, TransferMode mode) {
    const qint64 localSize = tree_->fileSize(localPath);
    // -2 means something other than a regular file stands there, which is never written through;
    // other values go to plan as the target's size.
    if (localSize == -2)
        throw TransferError(teLocalWrite, localPath + QStringLiteral(": not a regular file"));
    // -1: the listing gave no length; the protocol looks for one of its own.
    const qint64 listed = entry.hasSize ? entry.size : -1;
    // The roles turn around here: the listed length is the source size and the local size is the
    // target's.
    const Plan p = plan(mode, listed, localSize);
    if (p.skip || !announce(remotePath, localPath))
        return;
    // truncate is false only for AppendToEnd and for a Resume onto a shorter local file; the mode
    // tells which.
    const LocalTarget::Placement placement = p.truncate                          ? LocalTarget::Placement::Replace
                                             : mode == TransferMode::AppendToEnd ? LocalTarget::Placement::Append
                                                                                 : LocalTarget::Placement::Resume;
    LocalTarget target(*tree_, localPath, placement, p.sourceOffset, p.targetOffset,
                       entry.hasPermissions ? int(entry.permissions) : -1);
    qint64 current = p.sourceOffset;
    remote_.download(remotePath, p.sourceOffset, listed, target,
                     [&](qint64 bytes) { blockMoved(listed, current, bytes, downLimit_); });
    // A server that ends the file early calls it done all the same; the
    // listing said how long it is.
    if (current < listed)
        throw endedEarly(remotePath, current - p.sourceOffset, listed - p.sourceOffset);
    // Only here, after the length check, does the new file take the local file's place; a throw
    // before this leaves it uncommitted.
    target.commit();
    // With -1 listed, total is what arrived; a file longer than listed reports its real length.
    const qint64 total = std::max(listed, current);
    bool cancel = false;
    events_.progress(total, total, cancel);
    if (cancel)
        throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
}

// ---- folders

void TransferEngine::removeFiles(const QString& remoteFolder, const QString& mask, bool caseSensitive,
                                 bool recursive) {
    removeFiles(
        remoteFolder, [&](const QString& name) { return matchesFileMask(name, mask, caseSensitive); }, recursive);
    // matched_ is as the walk in the other overload left it.
    if (matched_ == 0 && namesOneFile(mask))
        throw TransferError(teRemoteNotFound, join(remoteFolder, mask) + QStringLiteral(": no such file"));
}

void TransferEngine::removeFiles(const QString& remoteFolder, const std::function<bool(const QString&)>& take,
                                 bool recursive) {
    firstError_.reset();
    matched_ = 0;
    removeMatching(remoteFolder, take, recursive, 0);
    throwRemembered();
}

void TransferEngine::removeMatching(const QString& remoteFolder, const std::function<bool(const QString&)>& take,
                                    bool recursive, int level) {
    enter(remoteFolder, level);
    // A folder's files go before its subfolders are entered, so that of its
    // listing only the subfolders' names are held meanwhile.
    std::vector<QString> folders;
    // Anything that is not a Directory, links included, is offered to take by its name.
    for (const RemoteEntry& e : safeEntries(remoteFolder)) {
        if (isFolder(e)) {
            if (recursive)
                folders.push_back(e.name);
        } else if (take(e.name)) {
            ++matched_;
            item([&] { remote_.removeFile(join(remoteFolder, e.name)); });
        }
    }
    for (const QString& name : folders)
        item([&] { removeMatching(join(remoteFolder, name), take, recursive, level + 1); });
}

void TransferEngine::removeDirectory(const QString& path, bool recursive) {
    firstError_.reset();
    if (recursive)
        removeContents(path, 0);
    // A failure remembered while emptying is thrown before the folder itself is tried.
    throwRemembered();
    remote_.removeDirectory(path);
}

void TransferEngine::removeContents(const QString& path, int level) {
    enter(path, level);
    // Files first, as in removeMatching; then each subfolder, emptied and removed.
    std::vector<QString> folders;
    for (const RemoteEntry& e : safeEntries(path)) {
        if (isFolder(e))
            folders.push_back(e.name);
        else
            item([&] { remote_.removeFile(join(path, e.name)); });
    }
    for (const QString& name : folders)
        item([&] {
            const QString sub = join(path, name);
            removeContents(sub, level + 1);
            // Non-fatal failures inside sub were caught by its own items, so removal is still
            // tried and fails this item too when anything is left.
            remote_.removeDirectory(sub);
        });
}

void TransferEngine::makePath(const QString& path) {
    // Example: "/a/b/" starts after the leading slash and stats "/a", then "/a/b"; the empty piece
    // after the last slash is skipped by the check below.
    qsizetype from = path.startsWith(u'/') ? 1 : 0;
    // <= reaches the last component when no slash follows it, with slash set to the size.
    while (from <= path.size()) {
        qsizetype slash = path.indexOf(u'/', from);
        if (slash < 0)
            slash = path.size();
        if (slash > from) {
            const QString prefix = path.left(slash);
            const std::optional<RemoteEntry> there = remote_.stat(prefix);
            // Anything at the prefix that is not a folder gets makeDirectory, which throws if the
            // server refuses.
            if (!there || !isFolder(*there))
                remote_.makeDirectory(prefix);
        }
        from = slash + 1;
    }
}

} // namespace mb
