// How much of the remote tree a walk of the shared transfer layer holds: a
// download, an upload and the removals each list one folder after another,
// and none may keep the listings of the folders above the one it lists.
#include "runner/clients/LocalSource.h"
#include "runner/clients/RemoteFileSystem.h"
#include "runner/clients/TransferEngine.h"
#include "runner/clients/TransferEvents.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace mb;

namespace {

// A remote tree in memory: each folder from root down to `depth` levels
// lists `width` files, half named before its one subfolder "m" and half
// after it (so that a walk that enters "m" in name order still has files of
// the listing ahead). It keeps a copy of every file name it hands out, and
// whenever it lists a folder it counts how many of the names it handed out
// before are still held by the walk too.
class WideTree : public RemoteFileSystem {
public:
    WideTree(QString root, int depth, int width) : root_(std::move(root)), depth_(depth), width_(width) {}

    int listings = 0;
    qsizetype mostHeld = 0;

    std::vector<RemoteEntry> list(const QString& folder) override {
        mostHeld = std::max(mostHeld, qsizetype(std::count_if(listed_.begin(), listed_.end(),
                                                              [](const QString& n) { return !n.isDetached(); })));
        const int level = levelOf(folder);
        if (level < 0)
            throw TransferError(teRemoteNotFound, folder + QStringLiteral(": no such folder"));
        ++listings;
        std::vector<RemoteEntry> entries;
        for (int i = 0; i < width_; ++i) {
            RemoteEntry e;
            e.name = QStringLiteral("%1%2").arg(i < width_ / 2 ? u'a' : u'z').arg(i, 6, 10, QLatin1Char('0'));
            e.size = 1;
            listed_.push_back(e.name);
            entries.push_back(std::move(e));
        }
        if (level < depth_) {
            RemoteEntry sub;
            sub.name = QStringLiteral("m");
            sub.kind = RemoteEntry::Kind::Directory;
            entries.push_back(std::move(sub));
        }
        return entries;
    }
    std::optional<RemoteEntry> stat(const QString& path) override {
        if (levelOf(path) < 0)
            return std::nullopt;
        RemoteEntry e;
        e.name = path.section(u'/', -1, -1, QString::SectionSkipEmpty);
        e.kind = RemoteEntry::Kind::Directory;
        return e;
    }
    void makeDirectory(const QString&) override {}
    void removeFile(const QString&) override {}
    void removeDirectory(const QString&) override {}
    void rename(const QString&, const QString&) override {}
    void upload(LocalReader&, const QString&, qint64, bool, unsigned, const BlockMoved&) override {}
    void download(const QString&, qint64, qint64, DownloadSink& target, const BlockMoved&) override {
        target.opened();
    }

private:
    // How far below the root folder is ("/t", "/t/m/", ...), -1 when it is no folder of the tree.
    int levelOf(QString folder) const {
        while (folder.endsWith(u'/'))
            folder.chop(1);
        for (int level = 0; level <= depth_; ++level)
            if (folder == root_ + QStringLiteral("/m").repeated(level))
                return level;
        return -1;
    }

    QString root_;
    int depth_;
    int width_;
    std::vector<QString> listed_;
};

class QuietEvents : public TransferEvents {
public:
    void fileOperation(const QString&, const QString&, bool&, bool&) override {}
    void progress(qint64, qint64, bool&) override {}
    bool messageLoop() override { return true; }
    void warning(const QString& text) override { lines << text; }
    void failure(const QString& text) override { lines << text; }
    QStringList lines;
};

TEST(TransferWalk, EveryWalkHoldsOneListingAtATime) {
    constexpr int kDepth = 6;
    constexpr int kWidth = 1000;
    mbtest::TempDir local;
    // The upload's source: the same folders, without a file its mask takes.
    ASSERT_TRUE(QDir().mkpath(local.filePath(QStringLiteral("up") + QStringLiteral("/m").repeated(kDepth))));
    const QString up = local.filePath(QStringLiteral("up/"));
    const QString down = local.filePath(QStringLiteral("down/"));
    const struct {
        const char* walk;
        std::function<void(TransferEngine&)> run;
    } cases[] = {
        {"download",
         [&](TransferEngine& e) { e.downloadFiles("/t/", "*.none", down, TransferMode::Overwrite, false, true); }},
        {"upload",
         [&](TransferEngine& e) { e.uploadFiles(up, "*.none", "/t/", TransferMode::Overwrite, false, true); }},
        {"removal of files", [](TransferEngine& e) { e.removeFiles("/t", "*", false, true); }},
        {"removal of files by name",
         [](TransferEngine& e) { e.removeFiles("/t", [](const QString& n) { return n.startsWith(u'z'); }, true); }},
        {"removal of a folder", [](TransferEngine& e) { e.removeDirectory("/t", true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        WideTree tree(QStringLiteral("/t"), kDepth, kWidth);
        QuietEvents events;
        TransferEngine engine(tree, events);
        ASSERT_NO_THROW(c.run(engine)) << events.lines.join(u'\n').toStdString();
        EXPECT_EQ(tree.listings, kDepth + 1) << "every folder is listed once";
        EXPECT_EQ(tree.mostHeld, 0) << "names of an earlier listing were still held";
        EXPECT_TRUE(events.lines.isEmpty()) << events.lines.join(u'\n').toStdString();
    }
}

} // namespace
