/*
 * Adapts S3Service to the runner's client calls. Open checks the connection by listing buckets,
 * OpenBucket checks for or creates a bucket and caches its whole listing, and the directory calls
 * work on folder objects, whose keys end in "/". ListDir reads only BucketCache, so it shows the
 * bucket as the last OpenBucket left it, while MakeDir and DeleteDir ask the server directly. Each
 * public call catches exceptions and turns them into log lines and a false result.
 */
#include "runner/clients/s3/TS3Client.h"

#include "engine/modules/core/TStringList.h"
#include "runner/clients/ClientArguments.h"
#include "runner/clients/ErrorLine.h"
#include "runner/clients/TransferError.h"
#include "runner/core/TMF.h"
#include "runner/dirlist/TDirList.h"

namespace mb {

namespace {

constexpr const char* kFolderName = "S3SrvCerts";

// Strips every code unit up to 32 (control characters and space) from both ends.
QString trimmed(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32)
        ++a;
    while (b > a && s[b - 1].unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

} // namespace

// The initialisers pass trust_ to HttpCli and HttpCli to S3Cli. The endpoint is read from the
// environment once, here.
TS3Client::TS3Client()
    : trust_(QLatin1String(kFolderName), [this](int level, const QString& text) { Log(level, text); }),
      HttpCli(trust_), S3Cli(HttpCli, S3Endpoint::fromEnvironment()) {
    doing = doNothing;
    currbucket.clear();
    DataModuleCreate();
}

TS3Client::~TS3Client() = default;

void TS3Client::DataModuleCreate() {
    fCaseSens = false;
    // The first hook tells a waiting request whether to go on; it returns false once MF().Aborted
    // is set.
    HttpCli.setHooks({[this] { return HttpCliMessageLoop(); },
                      // Requests log nothing while they wait: the window's Abort button is looked at here.
                      [] { MF().ProcessMessages(); }});
}

void TS3Client::Log(int t, const QString& s) {
    MF().Log(t, s);
}

bool TS3Client::HttpCliMessageLoop() {
    return !MF().Aborted;
}

// Turns a directory path into a folder key: trimmed, one "/" added at the end and one removed from
// the start, so " /a/b " gives "a/b/". "/" alone stays "/".
QString TS3Client::NormalizeKey(const QString& path) {
    QString t = trimmed(path);
    if (t == u"/")
        return t;
    if (!t.endsWith(u'/'))
        t += u'/';
    if (t.startsWith(u'/'))
        t.remove(0, 1);
    return t;
}

// Sorts the keys and walks them backwards, so each key comes after every longer key it begins:
// "a/b/x" and "a/b/" come before "a/". Keys that do not start with prefix are dropped.
QStringList TS3Client::deletionOrder(const QStringList& keys, const QString& prefix) {
    TStringList sorted;
    for (const QString& k : keys)
        sorted.Add(k);
    sorted.Sort();
    QStringList order;
    for (int i = sorted.Count() - 1; i >= 0; --i)
        if (const QString k = sorted.Strings(i); k.startsWith(prefix))
            order << k;
    return order;
}

bool TS3Client::Open() {
    // setConnecting(true) lasts only for the probe and is reset on both the success and the
    // failure path.
    trust_.setConnecting(true);
    bool ok = false;
    try {
        Log(TMF::lvStart, QStringLiteral("Connecting to S3 web service..."));
        // The bucket list only proves that the endpoint answers and accepts the credentials; the
        // names themselves are dropped.
        S3Cli.listBuckets();
        Log(TMF::lvInfo, QStringLiteral("Connection to S3 web service established"));
        ok = true;
    } catch (const std::exception& e) {
        reportBeforeFailure(e);
        // The endpoint error explains more than the failed request does, so it is logged as well.
        if (!S3Cli.endpoint().error.isEmpty())
            Log(TMF::lvError, S3Cli.endpoint().error);
        Log(TMF::lvError, QStringLiteral("Could not connect to S3 web service"));
    }
    trust_.setConnecting(false);
    return ok;
}

void TS3Client::Close() {
    HttpCli.close();
    Log(TMF::lvInfo, QStringLiteral("Disconnected from S3 web service"));
}

bool TS3Client::ListBuckets(TStrings* Buckets) {
    if (Buckets == nullptr) {
        Log(TMF::lvError, QStringLiteral("Method \"%1\": parameter(s) cannot be null/nil").arg(QStringLiteral("ListBuckets")));
        return false;
    }
    try {
        Log(TMF::lvInfo, QStringLiteral("Retrieving bucket list..."));
        const QStringList names = S3Cli.listBuckets();
        // Buckets is cleared only after the listing succeeded, so a failure leaves its contents as
        // they were.
        Buckets->Clear();
        for (const QString& n : names)
            Buckets->Add(n);
        Log(TMF::lvInfo, QStringLiteral("Bucket list retrieved: %1 item(s)").arg(Buckets->Count()));
        return true;
    } catch (const std::exception& e) {
        reportBeforeFailure(e);
        Log(TMF::lvError, QStringLiteral("Could not retrieve bucket list"));
        return false;
    }
}

bool TS3Client::OpenBucket(const QString& Bucket, bool CanCreate) {
    if (!mandatoryArguments("OpenBucket", {Bucket}))
        return false;
    const QString failed = QStringLiteral("Could not open/create bucket %1").arg(Bucket);
    try {
        Log(TMF::lvStart, QStringLiteral("Opening bucket %1").arg(Bucket));
        // bucketExists also learns the bucket's region, which createBucket then uses for its
        // location constraint.
        const bool exists = S3Cli.bucketExists(Bucket);
        if (!exists) {
            if (!CanCreate) {
                Log(TMF::lvError, failed);
                return false;
            }
            Log(TMF::lvStart, QStringLiteral("Creating bucket %1").arg(Bucket));
            S3Cli.createBucket(Bucket);
        }
        // This must be set before the refresh, because RefreshBucketCache lists currbucket.
        currbucket = Bucket;
        try {
            RefreshBucketCache();
        } catch (...) {
            // A listing that fails leaves no bucket open rather than a partial cache.
            currbucket.clear();
            BucketCache.clear();
            throw;
        }
        Log(TMF::lvInfo, QStringLiteral("Bucket %1 opened successfully").arg(Bucket));
        return true;
    } catch (const std::exception& e) {
        reportBeforeFailure(e);
        Log(TMF::lvError, failed);
        return false;
    }
}

void TS3Client::RefreshBucketCache() {
    // With no bucket open, the cache is left as it is.
    if (trimmed(currbucket).isEmpty())
        return;
    BucketCache.clear();
    BucketCache = S3Cli.listObjects(currbucket, {});
}

bool TS3Client::ListDir(const QString& RemDir, TDirList* DirObj) {
    if (!mandatoryArguments("ListDir", {RemDir}, {DirObj}))
        return false;
    const QString prefix = NormalizeKey(RemDir);
    const Qt::CaseSensitivity cs = fCaseSens ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const S3Object& o : BucketCache) {
        // The match follows fCaseSens, which DataModuleCreate sets to false.
        if (!o.key.startsWith(prefix, cs))
            continue;
        TDirListItem& item = DirObj->Add();
        item.Name = o.key;
        item.Size = o.size;
        // Every cached key under the prefix is listed, at any depth, including the folder key
        // itself. Only a zero-size key ending in "/" counts as a folder.
        item.IsDir = o.size == 0 && o.key.endsWith(u'/');
    }
    return true;
}

void TS3Client::EnsureFolderObject(const QString& path) {
    // Either separator counts. An empty path, or one ending in a separator, returns at once, and
    // that ends the recursion.
    const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (path.mid(sep + 1).isEmpty())
        return;
    const QString key = NormalizeKey(path);
    if (S3Cli.objectExists(currbucket, key))
        return;
    // For key "a/b/", chopping gives "a/b" and the cut gives parent "a". For "a/" there is no
    // separator, so the parent is empty and the recursion stops.
    QString parent = key.chopped(1);
    const qsizetype cut = std::max(parent.lastIndexOf(u'/'), parent.lastIndexOf(u'\\'));
    parent = cut < 0 ? QString() : parent.left(cut == 0 ? 1 : cut);
    EnsureFolderObject(parent);
    // Parents are made first, so each folder object exists before the ones inside it.
    S3Cli.putEmptyObject(currbucket, key);
}

bool TS3Client::MakeDir(const QString& RemDir) {
    if (!mandatoryArguments("MakeDir", {RemDir}))
        return false;
    if (trimmed(currbucket).isEmpty()) {
        Log(TMF::lvError, QStringLiteral("No bucket was opened, please open a bucket first"));
        return false;
    }
    try {
        Log(TMF::lvStart, QStringLiteral("Creating remote directory %1...").arg(RemDir));
        // For example, "x/y/" becomes "/x/y", whose last segment is not empty, so
        // EnsureFolderObject goes on to key "x/y/".
        QString path = RemDir.startsWith(u'/') ? RemDir : u'/' + RemDir;
        if (path.endsWith(u'/'))
            path.chop(1);
        EnsureFolderObject(path);
        Log(TMF::lvInfo, QStringLiteral("Remote directory %1 created").arg(RemDir));
        return true;
    } catch (const std::exception& e) {
        reportBeforeFailure(e);
        Log(TMF::lvError, QStringLiteral("Failed to create directory %1").arg(RemDir));
        return false;
    }
}

bool TS3Client::DeleteDir(const QString& RemDir, bool ForceDelete) {
    if (!mandatoryArguments("DeleteDir", {RemDir}))
        return false;
    if (currbucket.isEmpty()) {
        Log(TMF::lvError, QStringLiteral("No bucket was opened, please open a bucket first"));
        return false;
    }
    const QString key = NormalizeKey(RemDir);
    const QString failed = QStringLiteral("Failed to delete directory %1").arg(key);
    // With ForceDelete, what is under the prefix now (not what the last
    // OpenBucket saw), whether or not another tool made a folder object.
    QStringList keys;
    try {
        bool exists = false;
        if (ForceDelete) {
            // A listing of the prefix includes the folder key itself when it exists, so keys holds
            // the folder and everything under it.
            for (const S3Object& o : S3Cli.listObjects(currbucket, key))
                keys << o.key;
            exists = !keys.isEmpty();
        } else {
            // Without ForceDelete only the folder object is checked and deleted; any objects under
            // it stay.
            exists = S3Cli.objectExists(currbucket, key);
        }
        if (!exists) {
            Log(TMF::lvWarning, QStringLiteral("Remote path %1 does not exist").arg(key));
            return false;
        }
    } catch (const std::exception& e) {
        reportBeforeFailure(e);
        Log(TMF::lvError, failed);
        return false;
    }
    // Two try blocks keep the messages apart, so a failed check never logs "Deleting...".
    try {
        Log(TMF::lvStart, QStringLiteral("Deleting remote directory %1...").arg(key));
        if (ForceDelete)
            S3Cli.deleteObjects(currbucket, deletionOrder(keys, key), [this](const QString& k) {
                Log(TMF::lvInfo, QStringLiteral("Deleting sub-object: %1").arg(k));
            });
        else
            S3Cli.deleteObject(currbucket, key);
        Log(TMF::lvInfo, QStringLiteral("Remote directory %1 deleted").arg(key));
        return true;
    } catch (const std::exception& e) {
        reportBeforeFailure(e);
        Log(TMF::lvError, failed);
        return false;
    }
}

} // namespace mb
