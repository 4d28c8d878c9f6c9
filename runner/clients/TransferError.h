#pragma once

#include <QString>

#include <stdexcept>

namespace mb {

// The codes a client's error event reports as "Error %d" (level 4) when a
// transfer or another operation of the transfer engine fails.
enum TransferErrorCode {
    teConnectionLost = 1,     // the connection failed, was closed, or there is none
    teAborted = 2,            // the run was aborted (Abort button, Ctrl+C, SIGTERM)
    teTimeout = 3,            // the server did not answer within the time-out
    teRemoteNotFound = 4,     // a remote file or folder does not exist
    teRemoteDenied = 5,       // the server refused access to a remote file or folder
    teRemoteFailure = 6,      // the server failed an operation for another reason
    teLocalNotFound = 7,      // a local source file or folder does not exist
    teLocalRead = 8,          // a local file or folder could not be read
    teLocalWrite = 9,         // a local file or folder could not be created or written
    teBadPath = 10,           // a path holds a NUL character
    teServerNameRefused = 11, // reserved: a server-supplied name was unsafe (such names are skipped)
};

// A failure of the transfer engine or of a protocol's file access.
class TransferError : public std::runtime_error {
public:
    TransferError(int code, const QString& detail) : std::runtime_error(detail.toStdString()), code_(code) {}
    int code() const { return code_; }
    // Errors after which the connection cannot be used for the next item.
    bool fatal() const { return code_ == teConnectionLost || code_ == teAborted || code_ == teTimeout; }

private:
    int code_;
};

// A download that ended before the length the server gave for the file
// (its listing, its opening reply, or an answer asked for): sent of expected
// bytes arrived.
inline TransferError endedEarly(const QString& path, qint64 sent, qint64 expected) {
    return TransferError(teRemoteFailure,
                         path + QStringLiteral(": the server sent %1 of %2 bytes").arg(sent).arg(expected));
}

// An upload that the server called done before it had taken the whole file.
inline TransferError takenInPart(int code, const QString& path, qint64 taken, qint64 total) {
    return TransferError(code, path + QStringLiteral(": the server took %1 of %2 bytes").arg(taken).arg(total));
}

// An answer of the server that the client will not act on (a listing larger
// than one may hold, a region that is no region): the operation fails with
// error 6, and the text, which says why, is logged before its failure line.
class RefusedAnswer : public TransferError {
public:
    explicit RefusedAnswer(const QString& why) : TransferError(teRemoteFailure, why) {}
    QString why() const { return QString::fromStdString(what()); }
};

// The refusal an error is, or null.
inline const RefusedAnswer* refusalOf(const std::exception& e) {
    return dynamic_cast<const RefusedAnswer*>(&e);
}

} // namespace mb
