#include "runner/clients/sftp/SshConnection.h"

#include "runner/clients/sftp/SftpEntry.h"

#include "runner/clients/ListingLimit.h"
#include "runner/clients/LocalSource.h"
#include "runner/clients/NetworkTimeout.h"
#include "runner/clients/NetworkWatch.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/sftp/SftpWritePipeline.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>

namespace mb {

namespace {

// How long one wait lasts while connecting before the abort flag is looked at again.
constexpr qint64 kSliceMs = 50;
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

// Answers a key's request for its pass phrase with the one given: without an
// answer of ours, the key library would ask on the terminal.
int givenPassPhrase(const char* /*prompt*/, char* buf, size_t len, int /*echo*/, int /*verify*/,
                    void* userdata) {
    const QByteArray& pass = *static_cast<const QByteArray*>(userdata);
    if (pass.isEmpty() || size_t(pass.size()) >= len)
        return -1;
    std::memcpy(buf, pass.constData(), size_t(pass.size()));
    buf[pass.size()] = '\0';
    return 0;
}

} // namespace

SshPrivateKey loadPrivateKey(const QString& fileName, const QString& passPhrase) {
    SshPrivateKey none(nullptr, ssh_key_free);
    if (fileName.isEmpty() || fileName.contains(QChar(0)) || !QFile::exists(fileName))
        return none;
    ssh_key key = nullptr;
    const QByteArray file = QFile::encodeName(fileName);
    QByteArray pass = passPhrase.toUtf8();
    if (pass.contains('\0'))
        return none;
    const int rc = ssh_pki_import_privkey_file(file.constData(), nullptr, givenPassPhrase, &pass, &key);
    pass.fill('\0');
    if (rc != SSH_OK)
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
    // Saying goodbye is a network wait of its own; a server that stalls it is left.
    std::optional<NetworkWatch> watch;
    if (session_ && ssh_is_connected(session_) && !watch_)
        watch.emplace(
            ssh_get_fd(session_), [] { return true; }, networkTimeout());
    {
        const NetworkWatch::Wait wait(watch ? &*watch : nullptr);
        if (sftp_) {
            sftp_free(sftp_);
            sftp_ = nullptr;
        }
        if (session_ && ssh_is_connected(session_))
            ssh_disconnect(session_);
    }
    watch.reset();
    if (session_) {
        ssh_free(session_);
        session_ = nullptr;
    }
    software_.clear();
    sftpVersion_ = 0;
}

void SshConnection::open(const Settings& settings, Observer& observer) {
    close();
    bannerSeen_ = false;
    host_ = settings.host;
    port_ = settings.port;
    session_ = ssh_new();
    if (!session_)
        throw std::runtime_error("out of memory");
    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const unsigned int port = unsigned(settings.port);
    // The watch ends a stalled wait at the time-out; libssh's own limit lies
    // beyond it, so that libssh never gives up on a wait first and goes on.
    const long libsshTimeout =
        long(std::chrono::duration_cast<std::chrono::seconds>(networkTimeout()).count()) * 2;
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
    ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &libsshTimeout);
    // Without it each small request waits for the peer's delayed acknowledgement.
    ssh_options_set(session_, SSH_OPTIONS_NODELAY, &nodelay);
    ssh_options_set(session_, SSH_OPTIONS_COMPRESSION, settings.compression ? "yes" : "no");
    // The AES-GCM ciphers run on the processor's AES instructions through
    // OpenSSL; they come first where the server offers them.
    ssh_options_set(session_, SSH_OPTIONS_CIPHERS_C_S, kCiphers);
    ssh_options_set(session_, SSH_OPTIONS_CIPHERS_S_C, kCiphers);
    try {
        connect(observer);
        // From here on the calls block; the watch ends them when the run is
        // aborted or the server stalls.
        std::optional<NetworkWatch> watch;
        watch.emplace(
            ssh_get_fd(session_), [&observer] { return observer.keepGoing(); }, networkTimeout());
        watch_ = &*watch;
        try {
            handshake(settings, observer);
        } catch (const std::exception& e) {
            watch_ = nullptr;
            if (watch->tripped())
                throw TransferError(teAborted, QStringLiteral("aborted"));
            if (watch->timedOut())
                throw TransferError(teTimeout, QStringLiteral("the server did not answer in time"));
            throw;
        }
        watch_ = nullptr;
        if (watch->tripped())
            throw TransferError(teAborted, QStringLiteral("aborted"));
        if (watch->timedOut())
            throw TransferError(teTimeout, QStringLiteral("the server did not answer in time"));
    } catch (...) {
        close();
        throw;
    }
}

void SshConnection::connect(Observer& observer) {
    // Without blocking, so that an abort is seen within a short slice rather
    // than after the connect time-out; the slices wait for what libssh waits for.
    ssh_set_blocking(session_, 0);
    const QDeadlineTimer deadline{networkTimeout()};
    int rc = SSH_AGAIN;
    while ((rc = ssh_connect(session_)) == SSH_AGAIN) {
        observer.waiting();
        if (!observer.keepGoing())
            throw TransferError(teAborted, QStringLiteral("aborted"));
        if (deadline.hasExpired())
            throw TransferError(teTimeout, QStringLiteral("the server did not answer in time"));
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
    // The question may wait for the user as long as it takes: it is not a network wait.
    if (!key || !observer.keyValidate(*key, exported))
        throw std::runtime_error("server key refused");
    authenticate(settings, observer);
    const NetworkWatch::Wait wait(watch_);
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
    const auto none = [&] {
        const NetworkWatch::Wait wait(watch_);
        return ssh_userauth_none(session_, nullptr);
    };
    if (settled(none()))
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
    const NetworkWatch::Wait wait(watch_);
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
    if (!isOpen() || watch_) {
        work();
        return;
    }
    std::optional<NetworkWatch> watch;
    watch.emplace(ssh_get_fd(session_), keepGoing, networkTimeout());
    watch_ = &*watch;
    int ended = 0; // the kind of error that ends the connection, if one did
    std::exception_ptr error;
    try {
        work();
    } catch (const TransferError& e) {
        if (e.fatal())
            ended = e.code();
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    watch_ = nullptr;
    // What the watch did explains the failure that followed it.
    if (watch->tripped())
        ended = teAborted;
    else if (watch->timedOut())
        ended = teTimeout;
    watch.reset();
    if (ended != 0)
        close();
    if (!error)
        return;
    if (ended == teAborted)
        throw TransferError(teAborted, QStringLiteral("aborted"));
    if (ended == teTimeout)
        throw TransferError(teTimeout, QStringLiteral("the server did not answer in time"));
    std::rethrow_exception(error);
}

void SshConnection::requireOpen() const {
    if (!isOpen())
        throw TransferError(teConnectionLost, QStringLiteral("not connected"));
}

QByteArray SshConnection::remotePath(const QString& path) const {
    // Cut short at the NUL or with a stand-in for the broken character, such a path would name another file.
    if (path.contains(QChar(0)) || !path.isValidUtf16())
        throw TransferError(teBadPath,
                            path + QStringLiteral(": a remote path holds NUL or a broken character"));
    requireOpen();
    return path.toUtf8();
}

bool SshConnection::missing() const {
    const int e = sftp_get_error(sftp_);
    return ssh_is_connected(session_) && ssh_get_error_code(session_) != SSH_FATAL &&
           (e == SSH_FX_NO_SUCH_FILE || e == SSH_FX_NO_SUCH_PATH);
}

void SshConnection::progressed() {
    if (watch_)
        watch_->progress();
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
        throw TransferError(teRemoteNotFound, what + QStringLiteral(": no such file or folder"));
    case SSH_FX_PERMISSION_DENIED:
    case SSH_FX_WRITE_PROTECT:
        throw TransferError(teRemoteDenied, what + QStringLiteral(": permission denied"));
    default:
        throw TransferError(teRemoteFailure, what + QStringLiteral(": the server could not do it"));
    }
}

std::vector<RemoteEntry> SshConnection::list(const QString& folder) {
    const QByteArray p = remotePath(folder);
    const NetworkWatch::Wait wait(watch_);
    sftp_dir dir = sftp_opendir(sftp_, p.constData());
    if (!dir)
        fail(folder);
    std::vector<RemoteEntry> entries;
    ListingLimit limit(folder);
    try {
        while (Attributes a{sftp_readdir(sftp_, dir)}) {
            progressed();
            RemoteEntry e = remoteEntryFrom(*a);
            limit.add(e.name.size() + e.owner.size() + e.group.size());
            entries.push_back(std::move(e));
        }
    } catch (...) {
        sftp_closedir(dir);
        throw;
    }
    const bool complete = sftp_dir_eof(dir);
    sftp_closedir(dir);
    if (!complete)
        fail(folder);
    return entries;
}

std::optional<RemoteEntry> SshConnection::stat(const QString& path) {
    const QByteArray p = remotePath(path);
    const NetworkWatch::Wait wait(watch_);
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
    const QByteArray p = remotePath(path);
    const NetworkWatch::Wait wait(watch_);
    if (sftp_mkdir(sftp_, p.constData(), 0777) != SSH_OK)
        fail(path);
}

void SshConnection::removeFile(const QString& path) {
    const QByteArray p = remotePath(path);
    const NetworkWatch::Wait wait(watch_);
    if (sftp_unlink(sftp_, p.constData()) != SSH_OK)
        fail(path);
}

void SshConnection::removeDirectory(const QString& path) {
    const QByteArray p = remotePath(path);
    const NetworkWatch::Wait wait(watch_);
    if (sftp_rmdir(sftp_, p.constData()) != SSH_OK)
        fail(path);
}

void SshConnection::rename(const QString& from, const QString& to) {
    const QByteArray f = remotePath(from), t = remotePath(to);
    const NetworkWatch::Wait wait(watch_);
    // The server's rename may replace an existing target; an existing one is never replaced here.
    if (Attributes there{sftp_lstat(sftp_, t.constData())})
        throw TransferError(teRemoteFailure, to + QStringLiteral(": exists"));
    if (!missing())
        fail(to);
    if (sftp_rename(sftp_, f.constData(), t.constData()) != SSH_OK)
        fail(from);
}

void SshConnection::upload(LocalReader& source, const QString& path, qint64 offset, bool truncate,
                           unsigned permissions, const BlockMoved& moved) {
    const QByteArray p = remotePath(path);
    const NetworkWatch::Wait wait(watch_);
    RemoteFile file{sftp_open(sftp_, p.constData(), O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0),
                              mode_t(permissions & 0777))};
    if (!file)
        fail(path);
    SftpWritePipeline(file.get(), watch_, path).send(source, offset, moved);
    if (sftp_close(file.release()) != SSH_OK)
        fail(path);
}

void SshConnection::download(const QString& path, qint64 offset, qint64 size, DownloadSink& target,
                             const BlockMoved& moved) {
    const QByteArray p = remotePath(path);
    const NetworkWatch::Wait wait(watch_);
    RemoteFile file{sftp_open(sftp_, p.constData(), O_RDONLY, 0)};
    if (!file)
        fail(path);
    sftp_file f = file.get();
    // Without a listed length, the open file's is what tells a file the
    // server ends early.
    const bool asked = size < 0;
    if (asked) {
        if (Attributes a{sftp_fstat(f)}; a && (a->flags & SSH_FILEXFER_ATTR_SIZE))
            size = qint64(a->size);
        else if (!ssh_is_connected(session_))
            fail(path);
    }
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
    qint64 received = 0;
    bool eof = false;
    try {
        {
            const NetworkWatch::Pause ours(watch_);
            target.opened();
        }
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
            progressed();
            if (n == 0) {
                eof = true;
                continue;
            }
            received += n;
            {
                // The local disk and the transfer's own work are no network wait.
                const NetworkWatch::Pause ours(watch_);
                target.write(r.at, buf.data(), n);
            }
            if (uint32_t(n) < r.len)
                issue(r.at + n, r.len - uint32_t(n));
            const NetworkWatch::Pause ours(watch_);
            moved(n);
        }
    } catch (...) {
        drain();
        throw;
    }
    if (asked && size >= 0 && offset + received < size)
        throw endedEarly(path, received, size - offset);
}

} // namespace mb
