#pragma once

#include "runner/clients/TransferTypes.h"
#include "runner/clients/http/HttpConnection.h"
#include "runner/trust/CertificateTrust.h"

#include <QByteArray>
#include <QString>

namespace mb {

class TDirList;

// The scripts' WebDAV client: open a server, list a collection into a
// TDirList, upload one file by a TFileExistsAction, close. Certificates are
// judged against the trust folder "WebDAVSrvCerts". Every report is a log
// line; an upload's local and transport failures raise (TransferError) out
// of Upload, while an error status of the server is logged and the run goes on.
class TWebDAVClient {
public:
    // The scripts' TWebDAVAccess: how the size of a remote file is asked for.
    enum { wdaFull = 0, wdaLimited = 1, wdaCloudSafe = 2 };

    TWebDAVClient();
    ~TWebDAVClient();
    TWebDAVClient(const TWebDAVClient&) = delete;
    TWebDAVClient& operator=(const TWebDAVClient&) = delete;

    QString ServerURL() const { return fTempBaseURL; }
    void setServerURL(const QString& value) { fTempBaseURL = value; }
    QString Username() const { return user_; }
    void setUsername(const QString& value);
    QString Password() const { return password_; }
    void setPassword(const QString& value);
    int WebDAVAccess() const { return fWDA; }
    void setWebDAVAccess(int value) { fWDA = value >= wdaFull && value <= wdaCloudSafe ? value : wdaLimited; }

    void Log(int t, const QString& s);
    bool Open();
    void Close();
    bool AddCert(const QString& FileName, const QString& Password);
    bool ListDir(const QString& RemDir, TDirList* DirObj);
    bool Upload(const QString& LocalPath, const QString& RemotePath, bool Recursive = false,
                int FileExistsAction = feaOverwrite);

    // The size of the resource at url by WebDAVAccess (wdaFull: HEAD, else
    // PROPFIND); -1 when unknown. Reports no progress.
    qint64 GetRemoteSize(const QByteArray& url);

    // "Remote/Local WebDAV error code: %d" for a TLS alert, level 4 when fatal, else 5.
    void HttpCliError(int ErrorCode, bool Fatal, bool Remote);
    void HttpCliProgress(qint64 Total, qint64 Current, bool& Cancel);
    bool HttpCliMessageLoop();

    // Where an upload goes: base and RemotePath with one "/" where they meet,
    // "/" and the file name of LocalPath, each segment of RemotePath and the
    // name percent-encoded; doubled slashes are then made one and the
    // scheme's "://" restored.
    static QByteArray targetURL(const QString& base, const QString& remotePath, const QString& localPath);
    // The collection a listing asks for: base + RemDir, its segments
    // percent-encoded, one "/" where the two meet, ending in "/".
    static QByteArray collectionURL(const QString& base, const QString& remDir);

    bool connecting() const { return trust_.connecting(); }
    const CertificateTrust& certificates() const { return trust_; }

    TDoing doing = doNothing;
    bool fCaseSens = false;

private:
    void DataModuleCreate();
    void UploadOne(const QString& LocalPath, const QString& RemotePath, int FileExistsAction);
    // PUT of LocalPath from offset (a ranged PUT when offset > 0); whether the server took it.
    bool put(const QString& LocalPath, const QByteArray& url, qint64 offset, qint64 size, bool logError);
    // PROPFIND with depth 1; with sink, a 2xx answer's body goes there as it arrives.
    HttpResponse propfind(const QByteArray& url,
                          const std::function<void(const char*, qsizetype)>& sink = {});
    void logError(const QByteArray& url, const HttpResponse& r);

    QString fTempBaseURL;
    int fWDA = wdaLimited;
    QString user_;
    QString password_;
    CertificateTrust trust_;
    HttpConnection HttpCli;
};

} // namespace mb
