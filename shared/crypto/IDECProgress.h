#pragma once

#include <QtGlobal>

namespace mb {

// Progress of a stream or file operation: the start and end positions of the
// coded range and the position reached.
class IDECProgress {
public:
    virtual ~IDECProgress() = default;
    virtual void Process(qint64 Min, qint64 Max, qint64 Pos) = 0;
};

} // namespace mb
