#include "runner/clients/sftp/SshConnection.h"

#include "runner/clients/sftp/SftpEntry.h"

#include "runner/clients/LocalFile.h"
#include "runner/clients/NetworkWatch.h"
#include "runner/clients/TransferError.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>

namespace mb {

namespace {

constexpr long kTimeoutSeconds = 60;
// How long one wait lasts while connecting before the abort flag is looked at again.
constexpr qint64 kSliceMs = 50;
constexpr qint64 kWriteBlock = 128 * 1024;
constexpr uint32_t kReadBlock = 64 * 1024;
constexpr size_t kReadsInFlight = 32;
constexpr int kMaxKbdIntRounds = 16;
constexpr const char* kCiphers =
    "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
    "aes128-ctr,aes192-ctr,aes256-ctr";

std::runtime_error sshFailure(ssh_session s, const char* what) {
    return std::runtime_error(std::string(what) + ": " + ssh_get_error(s));
}

// libssh's method bits in the client's numbering.
int authTypesFrom(int methods) {
    int t = 0;
    if (methods & SSH_AUTH_METHOD_PUBLICKEY)
        t |= SshConnection::atPublicKey;
    if (methods & SSH_AUTH_METHOD_PASSWORD)
        t |= SshConnection::atPassword;
    if (methods & SSH_AUTH_METHOD_HOSTBASED)
        t |= SshConnection::atHostBased;
    if (methods & SSH_AUTH_METHOD_INTERACTIVE)
        t |= SshConnection::atKeyboard;
    return t;
}

struct AttrFree {
    void operator()(sftp_attributes a) const { sftp_attributes_free(a); }
};
using Attributes = std::unique_ptr<sftp_attributes_struct, AttrFree>;

struct FileClose {
    void operator()(sftp_file f) const { sftp_close(f); }
};
using RemoteFile = std::unique_ptr<sftp_file_struct, FileClose>;

} // namespace

SshPrivateKey loadPrivateKey(const QString& fileName, const QString& passPhrase) {
    SshPrivateKey none(nullptr, ssh_key_free);
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return none;
    ssh_key key = nullptr;
    const QByteArray file = QFile::encodeName(fileName);
    const QByteArray pass = passPhrase.toUtf8();
    if (ssh_pki_import_privkey_file(file.constData(), pass.isEmpty() ? nullptr : pass.constData(), nullptr,
                                    nullptr, &key) != SSH_OK)
        return none;
    return SshPrivateKey(key, ssh_key_free);
}

SshConnection::SshConnection() = default;

SshConnection::~SshConnection() {
    close();
}

bool SshConnection::isOpen() const {
    return sftp_ != nullptr && ssh_is_connected(session_);
}

void SshConnection::close() {
    if (sftp_) {
        sftp_free(sftp_);
        sftp_ = nullptr;
    }
    if (session_) {
        if (ssh_is_connected(session_))
            ssh_disconnect(session_);
        ssh_free(session_);
        session_ = nullptr;
    }
    software_.clear();
    sftpVersion_ = 0;
}

void SshConnection::open(const Settings& settings, Observer& observer) {
    close();
    bannerSeen_ = false;
    aborted_ = false;
    session_ = ssh_new();
    if (!session_)
        throw std::runtime_error("out of memory");
    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const unsigned int port = unsigned(settings.port);
    const long timeout = kTimeoutSeconds;
    const int nodelay = 1;
    const bool processConfig = false;
    // Trust comes from our own store alone; no file of the account is read.
    ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
    ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    ssh_options_set(session_, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
    if (!user.isEmpty())
        ssh_options_set(session_, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &timeout);
    // Without it each small request waits for the peer's delayed acknowledgement.
    ssh_options_set(session_, SSH_OPTIONS_NODELAY, &nodelay);
    ssh_options_set(session_, SSH_OPTIONS_COMPRESSION, settings.compression ? "yes" : "no");
    // The AES-GCM ciphers run on the processor's AES instructions through
    // OpenSSL; they come first where the server offers them.
    ssh_options_set(session_, SSH_OPTIONS_CIPHERS_C_S, kCiphers);
    ssh_options_set(session_, SSH_OPTIONS_CIPHERS_S_C, kCiphers);
    try {
        connect(observer);
        // From here on the calls block; the watch ends them when the run is aborted.
        NetworkWatch watch(ssh_get_fd(session_), [&observer] { return observer.keepGoing(); });
        try {
            handshake(settings, observer);
        } catch (const std::exception&) {
            if (watch.tripped())
                throw TransferError(teAborted, QStringLiteral("aborted"));
            throw;
        }
        if (watch.tripped())
            throw TransferError(teAborted, QStringLiteral("aborted"));
    } catch (...) {
        close();
        throw;
    }
}

void SshConnection::connect(Observer& observer) {
    // Without blocking, so that an abort is seen within a short slice rather
    // than after the connect time-out; the slices wait for what libssh waits for.
    ssh_set_blocking(session_, 0);
    const QDeadlineTimer deadline{std::chrono::seconds(kTimeoutSeconds)};
    int rc = SSH_AGAIN;
    while ((rc = ssh_connect(session_)) == SSH_AGAIN) {
        observer.waiting();
        if (!observer.keepGoing())
            throw TransferError(teAborted, QStringLiteral("aborted"));
        if (deadline.hasExpired())
            throw TransferError(teTimeout, QStringLiteral("connect: timed out"));
        const int flags = ssh_get_poll_flags(session_);
        short events = (flags & SSH_WRITE_PENDING) ? POLLOUT : 0;
        if ((flags & SSH_READ_PENDING) || !events)
            events |= POLLIN;
        // Without a socket yet, poll just waits out the slice.
        pollfd p{ssh_get_fd(session_), events, 0};
        ::poll(&p, 1, int(std::min<qint64>(kSliceMs, deadline.remainingTime())));
    }
    ssh_set_blocking(session_, 1);
    if (rc != SSH_OK)
        throw sshFailure(session_, "connect");
}

void SshConnection::handshake(const Settings& settings, Observer& observer) {
    if (const char* banner = ssh_get_serverbanner(session_)) {
        software_ = QString::fromUtf8(banner);
        // "SSH-2.0-OpenSSH_9.2p1" -> "OpenSSH_9.2p1"
        const qsizetype dash = software_.indexOf(u'-', 4);
        if (software_.startsWith(QStringLiteral("SSH-")) && dash > 0)
            software_ = software_.mid(dash + 1);
    }
    ssh_key serverKey = nullptr;
    if (ssh_get_server_publickey(session_, &serverKey) != SSH_OK)
        throw sshFailure(session_, "server key");
    char* b64 = nullptr;
    const bool exported = ssh_pki_export_pubkey_base64(serverKey, &b64) == SSH_OK;
    ssh_key_free(serverKey);
    std::optional<ServerKey> key;
    if (exported) {
        key = ServerKey::fromBlob(QByteArray::fromBase64(QByteArray(b64)));
        ssh_string_free_char(b64);
    }
    if (!key || !observer.keyValidate(*key, exported))
        throw std::runtime_error("server key refused");
    authenticate(settings, observer);
    sftp_ = sftp_new(session_);
    if (!sftp_)
        throw sshFailure(session_, "sftp");
    if (sftp_init(sftp_) != SSH_OK)
        throw sshFailure(session_, "sftp init");
    sftpVersion_ = sftp_->version;
}

void SshConnection::checkBanner(Observer& observer) {
    if (bannerSeen_)
        return;
    if (char* banner = ssh_get_issue_banner(session_)) {
        bannerSeen_ = true;
        observer.banner(QByteArray(banner));
        ssh_string_free_char(banner);
    }
}

void SshConnection::authenticate(const Settings& settings, Observer& observer) {
    // After each try: a banner may have come; an error ends the login; success ends it well.
    const auto settled = [&](int rc) {
        checkBanner(observer);
        if (rc == SSH_AUTH_ERROR)
            throw sshFailure(session_, "authentication");
        if (rc == SSH_AUTH_SUCCESS)
            observer.authenticationSuccess();
        return rc == SSH_AUTH_SUCCESS;
    };
    if (settled(ssh_userauth_none(session_, nullptr)))
        return;
    const int supported = authTypesFrom(ssh_userauth_list(session_, nullptr));
    observer.authenticationStart(supported);
    // Public key first, keyboard-interactive last.
    for (const int type : {int(atPublicKey), int(atPassword), int(atKeyboard)}) {
        if (!(settings.authTypes & type) || !(supported & type))
            continue;
        observer.authenticationAttempt(type);
        if (settled(tryAuth(type, settings)))
            return;
        observer.authenticationFailed(type);
    }
    throw std::runtime_error("authentication failed");
}

int SshConnection::tryAuth(int type, const Settings& settings) {
    const QByteArray password = settings.password.toUtf8();
    switch (type) {
    case atPublicKey: {
        int rc = SSH_AUTH_DENIED;
        for (ssh_key key : settings.keys) {
            rc = ssh_userauth_publickey(session_, nullptr, key);
            if (rc == SSH_AUTH_SUCCESS || rc == SSH_AUTH_ERROR)
                return rc;
        }
        return rc;
    }
    case atPassword:
        return ssh_userauth_password(session_, nullptr, password.constData());
    case atKeyboard: {
        int rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        for (int round = 0; rc == SSH_AUTH_INFO && round < kMaxKbdIntRounds; ++round) {
            const int prompts = ssh_userauth_kbdint_getnprompts(session_);
            for (int i = 0; i < prompts; ++i) {
                char echo = 0;
                ssh_userauth_kbdint_getprompt(session_, unsigned(i), &echo);
                // A hidden prompt asks for the secret; an echoed one gets no answer.
                ssh_userauth_kbdint_setanswer(session_, unsigned(i), echo ? "" : password.constData());
            }
            rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        }
        return rc == SSH_AUTH_INFO ? SSH_AUTH_DENIED : rc;
    }
    default:
        return SSH_AUTH_DENIED;
    }
}

void SshConnection::watched(const std::function<bool()>& keepGoing, const std::function<void()>& work) {
    if (!isOpen()) {
        work();
        return;
    }
    NetworkWatch watch(ssh_get_fd(session_), keepGoing);
    try {
        work();
    } catch (const TransferError&) {
        if (watch.tripped())
            throw TransferError(teAborted, QStringLiteral("aborted"));
        throw;
    }
    if (watch.tripped())
        aborted_ = true;
}

void SshConnection::requireOpen() const {
    if (!isOpen())
        throw TransferError(teConnectionLost, QStringLiteral("not connected"));
}

QByteArray SshConnection::remotePath(const QString& path) const {
    if (path.contains(QChar(0)))
        throw TransferError(teBadPath, QStringLiteral("a remote path holds NUL"));
    requireOpen();
    return path.toUtf8();
}

bool SshConnection::missing() const {
    const int e = sftp_get_error(sftp_);
    return ssh_is_connected(session_) && ssh_get_error_code(session_) != SSH_FATAL &&
           (e == SSH_FX_NO_SUCH_FILE || e == SSH_FX_NO_SUCH_PATH);
}

void SshConnection::fail(const QString& what) {
    if (!ssh_is_connected(session_) || ssh_get_error_code(session_) == SSH_FATAL) {
        const QString reason = QString::fromUtf8(ssh_get_error(session_));
        throw TransferError(reason.contains(QStringLiteral("imeout")) ? teTimeout : teConnectionLost,
                            what + QStringLiteral(": ") + reason);
    }
    switch (sftp_get_error(sftp_)) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        throw TransferError(teRemoteNotFound, what);
    case SSH_FX_PERMISSION_DENIED:
    case SSH_FX_WRITE_PROTECT:
        throw TransferError(teRemoteDenied, what);
    default:
        throw TransferError(teRemoteFailure, what);
    }
}

std::vector<RemoteEntry> SshConnection::list(const QString& folder) {
    const QByteArray p = remotePath(folder);
    sftp_dir dir = sftp_opendir(sftp_, p.constData());
    if (!dir)
        fail(folder);
    std::vector<RemoteEntry> entries;
    while (Attributes a{sftp_readdir(sftp_, dir)})
        entries.push_back(remoteEntryFrom(*a));
    const bool complete = sftp_dir_eof(dir);
    sftp_closedir(dir);
    if (!complete)
        fail(folder);
    return entries;
}

std::optional<RemoteEntry> SshConnection::stat(const QString& path) {
    const QByteArray p = remotePath(path);
    Attributes a{sftp_stat(sftp_, p.constData())};
    if (!a) {
        if (missing())
            return std::nullopt;
        fail(path);
    }
    RemoteEntry e = remoteEntryFrom(*a);
    e.name = path.mid(path.lastIndexOf(u'/') + 1);
    return e;
}

void SshConnection::makeDirectory(const QString& path) {
    if (sftp_mkdir(sftp_, remotePath(path).constData(), 0777) != SSH_OK)
        fail(path);
}

void SshConnection::removeFile(const QString& path) {
    if (sftp_unlink(sftp_, remotePath(path).constData()) != SSH_OK)
        fail(path);
}

void SshConnection::removeDirectory(const QString& path) {
    if (sftp_rmdir(sftp_, remotePath(path).constData()) != SSH_OK)
        fail(path);
}

void SshConnection::rename(const QString& from, const QString& to) {
    const QByteArray f = remotePath(from), t = remotePath(to);
    // The server's rename may replace an existing target; an existing one is never replaced here.
    if (Attributes there{sftp_lstat(sftp_, t.constData())})
        throw TransferError(teRemoteFailure, to + QStringLiteral(" exists"));
    if (!missing())
        fail(to);
    if (sftp_rename(sftp_, f.constData(), t.constData()) != SSH_OK)
        fail(from);
}

void SshConnection::upload(LocalReader& source, const QString& path, qint64 offset, bool truncate,
                           const BlockMoved& moved) {
    const QByteArray p = remotePath(path);
    RemoteFile file{sftp_open(sftp_, p.constData(), O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0), 0644)};
    if (!file)
        fail(path);
    if (offset > 0 && sftp_seek64(file.get(), uint64_t(offset)) != 0)
        fail(path);
    std::vector<char> buf(kWriteBlock);
    for (;;) {
        const qint64 n = source.read(buf.data(), kWriteBlock);
        if (n == 0)
            break;
        for (qint64 done = 0; done < n;) {
            const ssize_t w = sftp_write(file.get(), buf.data() + done, size_t(n - done));
            if (w <= 0)
                fail(path);
            done += w;
        }
        moved(n);
    }
    if (sftp_close(file.release()) != SSH_OK)
        fail(path);
}

void SshConnection::download(const QString& path, qint64 offset, qint64 size, LocalWriter& target,
                             qint64 targetOffset, const BlockMoved& moved) {
    const QByteArray p = remotePath(path);
    RemoteFile file{sftp_open(sftp_, p.constData(), O_RDONLY, 0)};
    if (!file)
        fail(path);
    sftp_file f = file.get();
    struct Request {
        int id;
        qint64 at;
        uint32_t len;
    };
    std::deque<Request> pending;
    std::vector<char> buf(kReadBlock);
    const auto issue = [&](qint64 at, uint32_t len) {
        sftp_seek64(f, uint64_t(at));
        const int id = sftp_async_read_begin(f, len);
        if (id < 0)
            fail(path);
        pending.push_back({id, at, len});
    };
    // A reply left unread would stay queued in the session.
    const auto drain = [&] {
        while (!pending.empty() && ssh_is_connected(session_)) {
            const Request r = pending.front();
            pending.pop_front();
            f->eof = 0;
            sftp_async_read(f, buf.data(), r.len, uint32_t(r.id));
        }
    };
    qint64 next = offset;
    bool eof = false;
    try {
        for (;;) {
            // Requests cover the listed size; past it one at a time until the end shows.
            while (!eof && pending.size() < kReadsInFlight && (next < size || pending.empty())) {
                issue(next, kReadBlock);
                next += kReadBlock;
            }
            if (pending.empty())
                break;
            const Request r = pending.front();
            pending.pop_front();
            // libssh answers every read after the first end-of-file reply with 0
            // unless the flag is cleared, leaving the reply unread.
            f->eof = 0;
            const int n = sftp_async_read(f, buf.data(), r.len, uint32_t(r.id));
            if (n < 0)
                fail(path);
            if (n == 0) {
                eof = true;
                continue;
            }
            target.writeAt(targetOffset + (r.at - offset), buf.data(), n);
            if (uint32_t(n) < r.len)
                issue(r.at + n, r.len - uint32_t(n));
            moved(n);
        }
    } catch (...) {
        drain();
        throw;
    }
}

} // namespace mb
