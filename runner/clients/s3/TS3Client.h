#pragma once

#include "runner/clients/TransferTypes.h"
#include "runner/clients/http/HttpConnection.h"
#include "runner/clients/s3/S3Service.h"
#include "runner/trust/CertificateTrust.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace mb {

class TDirList;
class TStrings;

// The scripts' S3 client: probe the service, list buckets, open (and create)
// a bucket, list the objects under a folder prefix from the cache that
// OpenBucket fills, create folder objects and delete folders. Certificates
// are judged against "S3SrvCerts" unless AutoTrust accepts them all. Every
// operation catches its own errors and reports them as a log line with a
// False result.
class TS3Client {
public:
    TS3Client();
    ~TS3Client();
    TS3Client(const TS3Client&) = delete;
    TS3Client& operator=(const TS3Client&) = delete;

    bool CaseSensitive() const { return fCaseSens; }
    void setCaseSensitive(bool value) { fCaseSens = value; }
    bool AutoTrust() const { return trust_.autoTrust(); }
    void setAutoTrust(bool value) { trust_.setAutoTrust(value); }
    QString KeyID() const { return S3Cli.keyId(); }
    void setKeyID(const QString& value) { S3Cli.setCredentials(value, S3Cli.secret()); }
    QString AccessKey() const { return S3Cli.secret(); }
    void setAccessKey(const QString& value) { S3Cli.setCredentials(S3Cli.keyId(), value); }

    void Log(int t, const QString& s);
    bool Open();
    void Close();
    bool ListBuckets(TStrings* Buckets);
    bool OpenBucket(const QString& Bucket, bool CanCreate = false);
    bool ListDir(const QString& RemDir, TDirList* DirObj);
    bool MakeDir(const QString& RemDir);
    bool DeleteDir(const QString& RemDir, bool ForceDelete = false);

    bool HttpCliMessageLoop();

    // A folder path as a key prefix: trimmed; "/" stays "/"; otherwise a
    // trailing "/" added and one leading "/" removed.
    static QString NormalizeKey(const QString& path);
    // Keys in the order DeleteDir deletes them: the string list's sort
    // (without regard to case), walked from the end, those that begin with
    // prefix (compared exactly).
    static QStringList deletionOrder(const QStringList& keys, const QString& prefix);

    QString currentBucket() const { return currbucket; }
    bool connecting() const { return trust_.connecting(); }
    const CertificateTrust& certificates() const { return trust_; }

    TDoing doing = doNothing;

private:
    void DataModuleCreate();
    void RefreshBucketCache();
    void EnsureFolderObject(const QString& path);

    QString currbucket;
    bool fCaseSens = false;
    std::vector<S3Object> BucketCache;
    CertificateTrust trust_;
    HttpConnection HttpCli;
    S3Service S3Cli;
};

} // namespace mb
