#pragma once

#include <QString>

namespace mb {

// The calls the transfer engine makes into its client while it works.
class TransferEvents {
public:
    virtual ~TransferEvents() = default;
    // Before each file that moves. skip leaves the file; cancel stops the transfer.
    virtual void fileOperation(const QString& remotePath, const QString& localPath, bool& skip,
                               bool& cancel) = 0;
    // After each block moved (current counts from the file's start), and once
    // more at the file's end with current = total.
    virtual void progress(qint64 total, qint64 current, bool& cancel) = 0;
    // While the engine waits; false once the run is aborted.
    virtual bool messageLoop() = 0;
    // A remark for the log (a name the engine refused to use).
    virtual void warning(const QString& text) = 0;
    // One item failed and the work goes on with the next (the file or folder
    // and why, as the error tells it).
    virtual void failure(const QString& text) = 0;
};

} // namespace mb
