#pragma once

#include "shared/crypto/EDECException.h"
#include "shared/crypto/IDECProgress.h"
#include "shared/crypto/TDECFormat.h"

#include <QList>
#include <QString>

#include <functional>
#include <gtest/gtest.h>

namespace cryptotest {

// The message of the EDECException that `call` raises, or a note that it raised none.
inline QString raisedMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const mb::EDECException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("other exception: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no exception");
}

// A format that shows bytes as lower-case hex, to see that a Format is applied.
class HexFormat : public mb::TDECFormat {
public:
    QByteArray Encode(const QByteArray& data) const override { return data.toHex(); }
    QByteArray Decode(const QByteArray& data) const override { return QByteArray::fromHex(data); }
};

struct ProgressCall {
    qint64 min, max, pos;
    bool operator==(const ProgressCall&) const = default;
};

class RecordingProgress : public mb::IDECProgress {
public:
    QList<ProgressCall> calls;
    void Process(qint64 Min, qint64 Max, qint64 Pos) override { calls.append({Min, Max, Pos}); }
};

inline void PrintTo(const ProgressCall& c, std::ostream* os) {
    *os << "(" << c.min << "," << c.max << "," << c.pos << ")";
}

} // namespace cryptotest
