#pragma once

#include "engine/modules/core/TStream.h"

#include <QFile>

#include <memory>

namespace mb {

// A stream over a file. The mode combines an open or create constant with a
// sharing constant; the sharing modes become advisory locks, so two streams
// that deny each other cannot hold one file at a time.
class TFileStream : public TStream {
public:
    enum Mode : int {
        fmCreate = 0xFF00,
        fmOpenRead = 0,
        fmOpenWrite = 1,
        fmOpenReadWrite = 2,
        fmShareExclusive = 0x10,
        fmShareDenyWrite = 0x20,
        fmShareDenyRead = 0x30,
        fmShareDenyNone = 0x40,
    };

    TFileStream() = default;
    ~TFileStream() override;

    // Opens (or with fmCreate creates or empties) the file. Failures raise
    // EFOpenError "Cannot open file ..." or EFCreateError "Cannot create file ...".
    void Open(const QString& fileName, int mode);
    const QString& FileName() const { return fileName_; }

    qint64 Read(char* buffer, qint64 count) override;
    qint64 Write(const char* buffer, qint64 count) override;
    qint64 Size() const override;

protected:
    qint64 position() const override;
    void setPosition(qint64 pos) override;

private:
    QFile& file() const;

    std::unique_ptr<QFile> file_;
    QString fileName_;
};

} // namespace mb
