#pragma once

#include "engine/modules/core/TStream.h"

#include <QIODevice>

namespace mb {

// A TStream seen as a QIODevice (for the XML reader and writer): positions
// are the stream's, and every read or write goes straight to the stream.
class StreamDevice : public QIODevice {
public:
    StreamDevice(TStream& stream, OpenMode mode);
    bool isSequential() const override { return false; }
    qint64 size() const override { return stream_.Size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    TStream& stream_;
};

} // namespace mb
