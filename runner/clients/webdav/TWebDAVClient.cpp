/*
 * Carries out the scripts' WebDAV operations over one HttpConnection whose certificates are judged
 * by trust_. Open sends OPTIONS to the base collection, and ListDir sends a depth-1 PROPFIND and
 * streams its body through a MultistatusReader straight into a TDirList. Upload picks, by the
 * file-exists action, between a plain PUT, a skip and a ranged PUT, asking GetRemoteSize first
 * where the action needs it. URLs are built from fTempBaseURL with each path segment
 * percent-encoded. The shared doing field gates progress: HttpCliProgress reports only while
 * UploadOne has set it, and GetRemoteSize clears it for its own requests and puts it back.
 * Failures become log lines, except that a TransferError leaves Upload after it is reported.
 */
#include "runner/clients/webdav/TWebDAVClient.h"

#include "runner/clients/ClientArguments.h"
#include "runner/clients/ErrorLine.h"
#include "runner/clients/ListingLimit.h"
#include "runner/clients/LocalSource.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/webdav/Multistatus.h"
#include "runner/common/DateTime.h"
#include "runner/core/TMF.h"
#include "runner/dirlist/TDirList.h"

#include <QUrl>

#include <cmath>
#include <stdexcept>

namespace mb {

namespace {

// Name of the trust folder handed to trust_, against which server certificates are judged.
constexpr const char* kFolderName = "WebDAVSrvCerts";
// The most of an answer a size query reads: any answer of one resource is far
// smaller (a folder's, which lists its contents, may not be).
constexpr qint64 kMaxSizeAnswer = 256 * 1024 * 1024;

// The ten "DAV:" properties a listing and a size query ask for.
constexpr const char* kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:creationdate/><D:displayname/><D:getcontentlanguage/><D:getcontentlength/><D:getcontenttype/>"
    "<D:getetag/><D:getlastmodified/><D:lockdiscovery/><D:resourcetype/><D:supportedlock/>"
    "</D:prop></D:propfind>\n";

// Each "/"-separated segment of a path percent-encoded ("#", "?", "%" and
// blanks included), the slashes kept.
QByteArray encodedPath(const QString& path) {
    // Example: "/my docs/a#1" splits into "", "my docs" and "a#1" and gives "/my%20docs/a%231";
    // the empty first part keeps the leading slash, and a doubled slash stays doubled.
    QByteArray out;
    const QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += QUrl::toPercentEncoding(parts[i]);
    }
    return out;
}

// base and path with one "/" where they meet (none added when path is empty).
QByteArray joined(const QByteArray& base, const QByteArray& path) {
    if (path.isEmpty())
        return base;
    if (base.endsWith('/') && path.startsWith('/'))
        return base + path.mid(1);
    if (!base.endsWith('/') && !path.startsWith('/'))
        return base + '/' + path;
    return base + path;
}

// The same join on unencoded text, for the paths shown in listings rather than sent.
QString displayJoined(const QString& base, const QString& path) {
    return QString::fromUtf8(joined(base.toUtf8(), path.toUtf8()));
}

QString urlText(const QByteArray& url) {
    return QString::fromUtf8(url);
}

} // namespace

// trust_ is declared before HttpCli, so it is built first and HttpCli receives a finished
// CertificateTrust; its log callback goes through Log to MF().
TWebDAVClient::TWebDAVClient()
    : trust_(QLatin1String(kFolderName), [this](int level, const QString& text) { Log(level, text); }),
      HttpCli(trust_) {
    doing = doNothing;
    fWDA = wdaLimited;
    DataModuleCreate();
}

TWebDAVClient::~TWebDAVClient() = default;

void TWebDAVClient::DataModuleCreate() {
    fCaseSens = false;
    // TLS alerts raised by the trust object come out as log lines through HttpCliError.
    trust_.setAlertHandler([this](int code, bool fatal, bool remote) { HttpCliError(code, fatal, remote); });
    HttpCli.setHooks({[this] { return HttpCliMessageLoop(); },
                      // Requests log nothing while they wait: the window's Abort button is looked at here.
                      [] { MF().ProcessMessages(); }});
}

void TWebDAVClient::setUsername(const QString& value) {
    // Both setters hand over the pair, so the connection holds the latest of each whichever is set
    // first.
    user_ = value;
    HttpCli.setCredentials(user_, password_);
}

void TWebDAVClient::setPassword(const QString& value) {
    password_ = value;
    HttpCli.setCredentials(user_, password_);
}

void TWebDAVClient::Log(int t, const QString& s) {
    MF().Log(t, s);
}

QByteArray TWebDAVClient::targetURL(const QString& base, const QString& remotePath, const QString& localPath) {
    // When localPath has no "/", lastIndexOf gives -1 and the whole of localPath is the name.
    const QString name = localPath.mid(localPath.lastIndexOf(u'/') + 1);
    QByteArray url = joined(base.toUtf8(), encodedPath(remotePath)) + '/' + QUrl::toPercentEncoding(name);
    while (url.contains("//"))
        url.replace("//", "/");
    url.replace(":/", "://");
    return url;
}

QByteArray TWebDAVClient::collectionURL(const QString& base, const QString& remDir) {
    // A collection is named with its "/": asked without it, a server may
    // refuse the request or answer for the folder around it instead.
    QByteArray url = joined(base.toUtf8(), encodedPath(remDir));
    if (!url.endsWith('/'))
        url += '/';
    return url;
}

bool TWebDAVClient::HttpCliMessageLoop() {
    return !MF().Aborted;
}

void TWebDAVClient::HttpCliError(int ErrorCode, bool Fatal, bool Remote) {
    Log(Fatal ? TMF::lvError : TMF::lvWarning,
        (Remote ? QStringLiteral("Remote WebDAV error code: %1") : QStringLiteral("Local WebDAV error code: %1"))
            .arg(ErrorCode));
}

void TWebDAVClient::HttpCliProgress(qint64 Total, qint64 Current, bool& Cancel) {
    // Nothing is reported outside an upload or while the total or the count is zero or unknown;
    // 512 of 1024 bytes shows as 50.
    if (doing == doNothing || Total <= 0 || Current <= 0)
        return;
    MF().Prog(int(std::nearbyint(double(Current) / double(Total) * 100.0)));
    Cancel = MF().Aborted;
}

bool TWebDAVClient::AddCert(const QString& FileName, const QString& Password) {
    return trust_.addClientCertificate(FileName, Password);
}

bool TWebDAVClient::Open() {
    // The flag covers the OPTIONS request only; the catch below does not rethrow, so it is cleared
    // on both outcomes.
    trust_.setConnecting(true);
    bool ok = false;
    try {
        Log(TMF::lvStart, QStringLiteral("Connecting to %1").arg(fTempBaseURL));
        HttpRequest r;
        r.method = "OPTIONS";
        r.url = collectionURL(fTempBaseURL, QString());
        r.basicAuth = true;
        const HttpResponse answer = HttpCli.perform(r);
        // 401 and 403 count as refused credentials, any other non-2xx status as a server failure;
        // the message is the status and its reason.
        if (!answer.ok())
            throw TransferError(answer.status == 401 || answer.status == 403 ? teRemoteDenied : teRemoteFailure,
                                QStringLiteral("%1 %2").arg(answer.status).arg(QString::fromUtf8(answer.reason)));
        Log(TMF::lvInfo, QStringLiteral("Connection to %1 established").arg(fTempBaseURL));
        ok = true;
    } catch (const std::exception& e) {
        reportBeforeFailure(e);
        Log(TMF::lvError, QStringLiteral("Could not connect to %1").arg(fTempBaseURL));
    }
    trust_.setConnecting(false);
    return ok;
}

void TWebDAVClient::Close() {
    HttpCli.close();
    Log(TMF::lvInfo, QStringLiteral("Connection closed"));
}

HttpResponse TWebDAVClient::propfind(const QByteArray& url,
                                     const std::function<void(const char*, qsizetype)>& sink) {
    HttpRequest r;
    r.method = "PROPFIND";
    r.url = url;
    // Depth 1 asks for the collection and its direct members, not the whole tree.
    r.headers << "Depth: 1" << "Content-Type: application/xml; charset=utf-8";
    r.body = kPropfindBody;
    r.basicAuth = true;
    r.bodySink = sink;
    return HttpCli.perform(r);
}

bool TWebDAVClient::ListDir(const QString& RemDir, TDirList* DirObj) {
    if (!mandatoryArguments("ListDir", {RemDir}, {DirObj}))
        return false;
    Log(TMF::lvStart, QStringLiteral("Listing remote directory %1...").arg(RemDir));
    QString dir = RemDir;
    // Only one trailing "/" is dropped, since collectionURL adds its own.
    if (dir.endsWith(u'/'))
        dir.chop(1);
    DirObj->Clear();
    try {
        const QByteArray url = collectionURL(fTempBaseURL, dir);
        // davHrefPath decodes and drops the trailing "/", so the collection's own entry matches
        // whether the server writes it as a full URL or an absolute path.
        const QString self = davHrefPath(urlText(url));
        QString parent = displayJoined(fTempBaseURL, dir);
        while (parent.endsWith(u'/'))
            parent.chop(1);
        // The answer is read as it arrives, each resource put into the list
        // at once: a large folder is never held twice, and a listing past
        // what one may hold stops there.
        ListingLimit limit(parent);
        MultistatusReader reader([&](DavResource&& r) {
            if (davHrefPath(r.href) == self)
                return; // the collection itself
            // Without a display name the decoded last segment of the href is used; an entry that
            // yields no name at all is dropped.
            const QString name = r.displayName.isEmpty() ? davHrefName(r.href) : r.displayName;
            if (name.isEmpty())
                return;
            limit.add(name.size());
            TDirListItem& item = DirObj->Add();
            item.Name = name;
            item.Path = parent;
            item.IsDir = r.isCollection;
            // Folders keep the item's default size; a file without getcontentlength shows as 0
            // bytes.
            if (!r.isCollection)
                item.Size = r.contentLength.value_or(0);
            // The creation date wins over the last modification, and either is turned into local
            // time before it becomes a script date.
            const QDateTime when = r.created.isValid() ? r.created : r.lastModified;
            if (when.isValid())
                item.Time = LocalDateTimeValue(when.toLocalTime());
        });
        const HttpResponse answer = propfind(url, [&](const char* data, qsizetype size) {
            limit.received(size);
            reader.feed(data, size);
        });
        // The status is checked before finish because the sink only ever gets a 2xx body: for an
        // error, finish would fail on an empty document and hide the status.
        if (!answer.ok())
            throw TransferError(
                teRemoteFailure,
                QStringLiteral("%1 %2").arg(answer.status).arg(QString::fromUtf8(answer.reason)));
        reader.finish();
        Log(TMF::lvInfo, QStringLiteral("Directory list acquired [%1 items]").arg(DirObj->Count()));
        return true;
    } catch (const std::exception& e) {
        // A failure part way through leaves no partial list behind.
        DirObj->Clear();
        reportBeforeFailure(e);
        Log(TMF::lvError, QStringLiteral("Failed to list directory %1").arg(dir));
        return false;
    }
}

qint64 TWebDAVClient::GetRemoteSize(const QByteArray& url) {
    // Progress is switched off so the size query reports none; doing is put back on every way out,
    // a rethrow included.
    const TDoing saved = doing;
    doing = doNothing;
    qint64 size = -1;
    try {
        if (fWDA == wdaFull) {
            HttpRequest r;
            r.method = "HEAD";
            r.url = url;
            r.basicAuth = true;
            const HttpResponse answer = HttpCli.perform(r);
            // The length of an error's answer is its page's.
            if (answer.ok())
                size = answer.contentLength().value_or(-1);
        } else {
            // Only the first resource counts (the target itself): the answer
            // is read as it arrives, and nothing else of it is kept.
            std::optional<DavResource> first;
            MultistatusReader reader([&](DavResource&& r) {
                if (!first)
                    first = std::move(r);
            });
            // Counts every byte of the answer; once past kMaxSizeAnswer (256 MB) the sink throws
            // and the request ends.
            qint64 received = 0;
            const HttpResponse answer = propfind(url, [&](const char* data, qsizetype n) {
                received += n;
                if (received > kMaxSizeAnswer)
                    throw RefusedAnswer(QStringLiteral("The server's answer to %1 is larger than %2 MB: it is refused")
                                            .arg(urlText(url))
                                            .arg(kMaxSizeAnswer / (1024 * 1024)));
                reader.feed(data, n);
            });
            // An error status, an answer with no response, or a first response without
            // getcontentlength leaves the size at -1.
            if (answer.ok()) {
                reader.finish();
                if (first)
                    size = first->contentLength.value_or(-1);
            }
        }
    } catch (const TransferError& e) {
        // An abort or a silent server ends the upload that asked.
        if (e.code() == teAborted || e.code() == teTimeout) {
            doing = saved;
            throw;
        }
    } catch (const std::exception&) {
    }
    // Any failure other than an abort or a timeout ends here with size -1.
    doing = saved;
    return size;
}

void TWebDAVClient::logError(const QByteArray& url, const HttpResponse& r) {
    Log(TMF::lvError, QStringLiteral("WebDAV Error: %1 %2 %3")
                          .arg(urlText(url))
                          .arg(r.status)
                          .arg(QString::fromUtf8(r.reason)));
}

bool TWebDAVClient::put(const QString& LocalPath, const QByteArray& url, qint64 offset, qint64 size,
                        bool logFailure) {
    HttpRequest r;
    r.method = "PUT";
    r.url = url;
    r.sourceFile = LocalPath;
    r.basicAuth = true;
    // Example: offset 1000 of a 5000-byte file sends bytes 1000 to 4999 with "Content-Range: bytes
    // 1000-4999/5000"; offset 0 sends a plain PUT.
    if (offset > 0) {
        r.sourceOffset = offset;
        r.headers << QByteArray("Content-Range: bytes ") + QByteArray::number(offset) + '-' +
                         QByteArray::number(size - 1) + '/' + QByteArray::number(size);
    }
    // A cancel seen during progress raises TransferError(teAborted), which leaves put and
    // UploadOne without a result.
    const HttpResponse answer = HttpCli.perform(r, [this](qint64 total, qint64 current) {
        bool cancel = false;
        HttpCliProgress(total, current, cancel);
        if (cancel)
            throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
    });
    if (!answer.ok() && logFailure)
        logError(url, answer);
    return answer.ok();
}

bool TWebDAVClient::Upload(const QString& LocalPath, const QString& RemotePath, bool, int FileExistsAction) {
    if (!mandatoryArguments("Upload", {LocalPath, RemotePath}))
        return false;
    try {
        UploadOne(LocalPath, RemotePath, FileExistsAction);
    } catch (const TransferError& e) {
        // A TransferError is reported and its code logged before it is passed on to the script.
        reportRefusal(e);
        logErrorCode(e.code());
        throw;
    }
    return true;
}

void TWebDAVClient::UploadOne(const QString& LocalPath, const QString& RemotePath, int FileExistsAction) {
    doing = doUpload;
    // Done clears doing on every exit from here, a throw included, so progress stops with the
    // upload.
    struct Done {
        TDoing& doing;
        ~Done() { doing = doNothing; }
    } done{doing};
    // Opening the file first: one that cannot be read raises before anything is sent.
    const qint64 local = LocalReader(LocalPath, 0).size();
    const QByteArray url = targetURL(fTempBaseURL, RemotePath, LocalPath);
    const QString line = LocalPath + QStringLiteral(" -> ") + urlText(url);
    const QString skipped = line + QStringLiteral(" (skipped)");
    switch (transferModeFor(FileExistsAction)) {
    case TransferMode::Overwrite:
        Log(TMF::lvUploaded, line);
        // The result of put is not checked: an error status has already been logged, and the run
        // goes on.
        put(LocalPath, url, 0, local, true);
        return;
    case TransferMode::Skip:
        // Any positive remote size counts as present; 0 or -1 (unknown) means the file is
        // uploaded.
        if (GetRemoteSize(url) > 0) {
            Log(TMF::lvUploaded, skipped);
            return;
        }
        Log(TMF::lvUploaded, line);
        put(LocalPath, url, 0, local, true);
        return;
    case TransferMode::OverwriteIfDiffSize:
        // An unknown size (-1) differs from any file's size, so the file is sent.
        if (GetRemoteSize(url) == local) {
            Log(TMF::lvUploaded, skipped);
            return;
        }
        Log(TMF::lvUploaded, line);
        put(LocalPath, url, 0, local, true);
        return;
    case TransferMode::AppendToEnd:
        Log(TMF::lvWarning, QStringLiteral("%1: WebDAV cannot append to a remote file, the upload is skipped")
                                .arg(LocalPath));
        return;
    case TransferMode::Resume: {
        const qint64 remote = GetRemoteSize(url);
        // A remote file as long as the local one, or longer, is left alone; with 5000 bytes local
        // and 1000 remote, the upload resumes from byte 1000.
        if (remote == local || remote > local) {
            Log(TMF::lvUploaded, skipped);
            return;
        }
        Log(TMF::lvUploaded, line + QStringLiteral(" (resumed)"));
        // At 0 or unknown there is nothing to resume from, so the whole file is sent.
        if (remote <= 0) {
            put(LocalPath, url, 0, local, true);
            return;
        }
        // A server that refuses the range, or that did not add it where it
        // belongs, gets the whole file: nothing is left cut.
        if (put(LocalPath, url, remote, local, false) && GetRemoteSize(url) == local)
            return;
        // A failed ranged PUT is not logged on its own (logFailure is false); this warning stands
        // for it.
        Log(TMF::lvWarning, QStringLiteral("The server did not resume %1: the whole file is sent").arg(urlText(url)));
        put(LocalPath, url, 0, local, true);
        return;
    }
    }
}

} // namespace mb
