/*
 * Sends a file as pipelined SFTP WRITE packets and matches the server's STATUS replies to them by
 * id. send keeps up to kDepth requests outstanding, takes replies already buffered between sends,
 * and blocks for one when the window is full or the source is done. Replies are parsed from a byte
 * queue that may hold partial packets; the first failure is kept and thrown once all replies are
 * read.
 */
#include "runner/clients/sftp/SftpWritePipeline.h"

#include "runner/clients/LocalSource.h"
#include "runner/clients/NetworkTimeout.h"
#include "runner/clients/NetworkWatch.h"
#include "runner/clients/TransferError.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace mb {

namespace {

// SFTP packet types for a WRITE request and a STATUS reply.
constexpr unsigned char kFxpWrite = 6;
constexpr unsigned char kFxpStatus = 101;
// How long one read of the channel waits before the time-out is looked at again.
constexpr int kReadSliceMs = 200;
// A reply longer than this is not a STATUS.
constexpr quint32 kLongestReply = 64 * 1024;

// Big-endian, as SFTP packets carry their integers.
void putU32(char* p, quint32 v) {
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

void putU64(char* p, quint64 v) {
    putU32(p, quint32(v >> 32));
    putU32(p + 4, quint32(v));
}

// Each byte goes through uchar first, so a high byte does not sign-extend into the others.
quint32 getU32(const char* p) {
    const auto b = [p](int i) { return quint32(uchar(p[i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Maps a STATUS code to a TransferError kind and keeps the server's message when it sent one; a
// denied write with no text becomes "path: permission denied".
TransferError statusError(quint32 code, const QString& path, const QString& message) {
    QString why = message;
    int kind = teRemoteFailure;
    switch (code) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        kind = teRemoteNotFound;
        if (why.isEmpty())
            why = QStringLiteral("no such file");
        break;
    case SSH_FX_PERMISSION_DENIED:
    case SSH_FX_WRITE_PROTECT:
        kind = teRemoteDenied;
        if (why.isEmpty())
            why = QStringLiteral("permission denied");
        break;
    default:
        if (why.isEmpty())
            why = QStringLiteral("the server could not write (status %1)").arg(code);
    }
    return TransferError(kind, path + QStringLiteral(": ") + why);
}

} // namespace

SftpWritePipeline::SftpWritePipeline(sftp_file_struct* file, NetworkWatch* watch, QString path)
    : file_(file), watch_(watch), path_(std::move(path)) {}

void SftpWritePipeline::send(LocalReader& source, qint64 at, const BlockMoved& moved) {
    sftp_session sftp = file_->sftp;
    ssh_channel channel = sftp->channel;
    const quint32 handleLength = quint32(ssh_string_len(file_->handle));
    // length, type, id, handle, offset, data length
    const qsizetype header = 4 + 1 + 4 + 4 + handleLength + 8 + 4;
    // No larger than the file needs: most files of a folder are small.
    const qint64 block = std::clamp<qint64>(source.size() - source.position(), 1, kBlock);
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(header + block));
    char* const out = buffer.get();
    // The handle part is the same for every request, so it is written once; each request rewrites
    // only the fields around it.
    putU32(out + 9, handleLength);
    std::memcpy(out + 13, ssh_string_data(file_->handle), handleLength);

    struct Request {
        quint32 id;
        qint64 length;
    };
    // Requests sent and not yet answered, with their byte counts for moved.
    std::deque<Request> inFlight;
    std::optional<TransferError> failure;
    bool sourceDone = false;
    std::vector<char> in;
    const auto progressed = [this] {
        if (watch_)
            watch_->progress();
    };
    const NetworkWatch::Wait wait(watch_);

    // One reply from the front of `in`; false when it is not all there yet.
    const auto takeReply = [&]() -> bool {
        if (in.size() < 4)
            return false;
        const quint32 length = getU32(in.data());
        // 9 is the least a STATUS can hold: type, id and code. The length is checked before the
        // rest is awaited, so a garbled one fails at once.
        if (length < 9 || length > kLongestReply || uchar(in[4]) != kFxpStatus)
            throw TransferError(teConnectionLost,
                                path_ + QStringLiteral(": the server's reply to a write is not a status"));
        if (in.size() < size_t(length) + 4)
            return false;
        const quint32 id = getU32(in.data() + 5);
        const quint32 code = getU32(in.data() + 9);
        // The message is there in version 3; a shorter status without it is taken as well.
        QString message;
        // The message length sits at byte 13 and the text at 17; textLength <= length - 13 keeps
        // it inside the packet, so length 20 allows at most 7 bytes.
        if (length >= 13) {
            const quint32 textLength = getU32(in.data() + 13);
            if (textLength <= length - 13 && code != SSH_FX_OK)
                message = QString::fromUtf8(in.data() + 17, qsizetype(textLength));
        }
        in.erase(in.begin(), in.begin() + 4 + qsizetype(length));
        // Replies may come in any order, so the request is found by id rather than taken from the
        // front.
        const auto it =
            std::find_if(inFlight.begin(), inFlight.end(), [id](const Request& r) { return r.id == id; });
        if (it == inFlight.end())
            throw TransferError(teConnectionLost,
                                path_ + QStringLiteral(": the server answered a request never sent"));
        const qint64 length64 = it->length;
        inFlight.erase(it);
        // Only the first failure is kept; OK replies after it are consumed but not reported to
        // moved.
        if (code != SSH_FX_OK) {
            if (!failure)
                failure = statusError(code, path_, message);
        } else if (!failure) {
            try {
                // The transfer's own work (a speed limit's sleep among it) is no network wait.
                const NetworkWatch::Pause ours(watch_);
                moved(length64);
            } catch (const TransferError& e) {
                // A fatal error from moved ends the send at once; any other stops new requests
                // like a failed STATUS.
                if (e.fatal())
                    throw;
                failure = e;
            }
        }
        return true;
    };

    // Takes the replies the channel already holds, without waiting.
    const auto takeWaiting = [&] {
        char chunk[16384];
        for (;;) {
            while (takeReply()) {
            }
            // A zero time-out: it only tells how much is already buffered.
            const int available = ssh_channel_poll(channel, 0);
            if (available == SSH_EOF || available == SSH_ERROR)
                throw TransferError(teConnectionLost, path_ + QStringLiteral(": the connection was closed"));
            if (available == 0)
                return;
            const int n = ssh_channel_read_nonblocking(
                channel, chunk, quint32(std::min<int>(available, int(sizeof chunk))), 0);
            if (n < 0)
                throw TransferError(teConnectionLost, path_ + QStringLiteral(": the connection was closed"));
            in.insert(in.end(), chunk, chunk + n);
            progressed();
        }
    };
    // Waits until at least one more reply is whole, and takes it.
    const auto takeNext = [&] {
        char chunk[16384];
        // The deadline restarts whenever bytes arrive, so it limits silence, not the whole wait.
        QDeadlineTimer deadline(networkTimeout());
        while (!takeReply()) {
            const int n = ssh_channel_read_timeout(channel, chunk, sizeof chunk, 0, kReadSliceMs);
            if (n < 0 || (n == 0 && (ssh_channel_is_eof(channel) || ssh_channel_is_closed(channel))))
                throw TransferError(teConnectionLost, path_ + QStringLiteral(": the connection was closed"));
            if (n == 0) {
                // With a watch, it alone times the wait (and shuts the connection down);
                // its time-out then ends the read above.
                if (!watch_ && deadline.hasExpired())
                    throw TransferError(teTimeout, path_ + QStringLiteral(": the server did not answer"));
                continue;
            }
            in.insert(in.end(), chunk, chunk + n);
            deadline.setRemainingTime(networkTimeout());
            progressed();
        }
    };

    qint64 offset = at;
    for (;;) {
        while (!failure && !sourceDone && inFlight.size() < size_t(kDepth)) {
            qint64 n = 0;
            try {
                const NetworkWatch::Pause ours(watch_);
                n = source.read(out + header, block);
            } catch (const TransferError& e) {
                failure = e;
                break;
            }
            if (n == 0) {
                sourceDone = true;
                break;
            }
            // The session's own counter is advanced, so libssh's later requests continue past
            // these ids.
            const quint32 id = ++sftp->id_counter;
            // The length field leaves out its own 4 bytes: a 29-byte header and 1000 data bytes
            // give 1025.
            putU32(out, quint32(header - 4 + n));
            out[4] = char(kFxpWrite);
            putU32(out + 5, id);
            putU64(out + 13 + handleLength, quint64(offset));
            putU32(out + 21 + handleLength, quint32(n));
            const qsizetype total = header + n;
            if (ssh_channel_write(channel, out, quint32(total)) != int(total))
                throw TransferError(teConnectionLost, path_ + QStringLiteral(": the connection was closed"));
            progressed();
            inFlight.push_back({id, n});
            offset += n;
            // Replies that came meanwhile are taken at once (a lone request waits below).
            if (inFlight.size() > 1)
                takeWaiting();
        }
        // Refilling stops on failure or at the end of the source, so this loop reads every
        // outstanding reply before it leaves.
        if (inFlight.empty())
            break;
        takeNext();
    }
    // Thrown only after that, so the channel holds no reply of this send.
    if (failure)
        throw *failure;
}

} // namespace mb
