/*
 * Adapts a TStream to QIODevice for the XML reader and writer, unbuffered so that Qt's position
 * and the stream's position stay in step.
 */
#include "engine/modules/core/StreamDevice.h"

namespace mb {

StreamDevice::StreamDevice(TStream& stream, OpenMode mode) : stream_(stream) {
    open(mode | QIODevice::Unbuffered);
    // Qt's idea of the position starts where the stream already stands, not at zero.
    QIODevice::seek(stream_.Position());
}

bool StreamDevice::seek(qint64 pos) {
    if (!QIODevice::seek(pos))
        return false;
    stream_.SetPosition(pos);
    return true;
}

qint64 StreamDevice::readData(char* data, qint64 maxSize) {
    return stream_.Read(data, maxSize);
}

qint64 StreamDevice::writeData(const char* data, qint64 size) {
    return stream_.Write(data, size);
}

} // namespace mb
