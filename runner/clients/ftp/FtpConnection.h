#pragma once

#include "runner/clients/CurlMultiLoop.h"
#include "runner/clients/RemoteFileSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace mb {

class CertificateTrust;

// An FTP control connection with its data connections, plain or with TLS
// (explicit: AUTH TLS before the login, never falling back to clear text;
// implicit: TLS from the first byte), over libcurl. Every path is sent
// absolute (a relative one is taken from the folder the login ended in);
// CR, LF and NUL in a path are refused before any command is sent
// (teBadPath). Once open, the connection is never made again behind the
// caller's back: when the server drops it, the next operation fails with
// teConnectionLost. A transfer that the server ends with a final reply of
// failure fails alone (teRemoteFailure); the session goes on. Where the
// server offers SIZE, an upload is checked against the length it stored; a
// download the listing gives no length for is checked against the length of
// the opening reply, or else of SIZE.
class FtpConnection : public RemoteFileSystem {
public:
    struct Settings {
        QString host;
        int port = 21;
        QString user;
        QString password;
        bool tls = false;
        bool implicitTls = false;
        bool passive = true;
    };

    explicit FtpConnection(CertificateTrust& trust);
    ~FtpConnection() override;
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    // Connects, logs in and asks for the server's features. Throws
    // TransferError (teAborted, teTimeout, teConnectionLost, teBadPath) or
    // std::runtime_error with libcurl's reason; nothing stays open then.
    void open(const Settings& settings, const CurlMultiLoop::Hooks& hooks);
    // Says goodbye to the server (QUIT) and closes.
    void close();
    bool isOpen() const { return open_; }

    // The first word of each line of the server's FEAT answer, in upper case.
    const QStringList& features() const { return features_; }
    bool hasFeature(const QString& name) const { return features_.contains(name); }
    // The folder the login ended in.
    const QString& entryPath() const { return entry_; }

    // Whether a path can be sent in a command: no CR, LF or NUL.
    static bool sendable(const QString& path);
    // The URL of an absolute path (with "%2F" for the root), as a folder when folder is set.
    static QByteArray urlPath(const QString& absolutePath, bool folder);

    // RemoteFileSystem
    std::vector<RemoteEntry> list(const QString& folder) override;
    std::optional<RemoteEntry> stat(const QString& path) override;
    void makeDirectory(const QString& path) override;
    void removeFile(const QString& path) override;
    void removeDirectory(const QString& path) override;
    void rename(const QString& from, const QString& to) override;
    void upload(LocalReader& source, const QString& path, qint64 offset, bool truncate, unsigned permissions,
                const BlockMoved& moved) override;
    void download(const QString& path, qint64 offset, qint64 size, DownloadSink& target,
                  const BlockMoved& moved) override;

private:
    struct Request;
    void reset();
    // Sets the options every request shares; url is the path part after the host.
    void prepare(Request& r, const QByteArray& url);
    // Runs the request; callback errors are rethrown, libcurl's mapped (what: the path for the message).
    void perform(Request& r, const QString& what);
    [[noreturn]] void failed(CURLcode code, const QString& what);
    // Sends commands after the login; returns the reply lines.
    QList<QByteArray> command(const QList<QByteArray>& commands, const QString& what);
    QString absolute(const QString& path) const;
    std::optional<RemoteEntry> resolveLink(const QString& absolutePath, RemoteEntry entry);
    // The file's length by SIZE; nothing when the server gives none.
    std::optional<qint64> sizeOf(const QString& absolutePath);
    bool missingReply() const;

    static size_t headerLine(char* data, size_t size, size_t count, void* request);
    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address);

    CertificateTrust& trust_;
    std::unique_ptr<CurlMultiLoop> loop_;
    CURL* easy_ = nullptr;
    CurlMultiLoop::Hooks hooks_;
    Settings settings_;
    bool open_ = false;
    bool refusedReconnect_ = false;
    QStringList features_;
    QString entry_;
    QByteArray scheme_;
    long lastReply_ = 0;
    QByteArray lastReplyText_;
};

} // namespace mb
