#pragma once

#include <QByteArray>

namespace mb {

// A text format for digests, codes and coded byte strings. Everywhere a format
// is taken, none means raw bytes (TFormat_Copy).
class TDECFormat {
public:
    virtual ~TDECFormat() = default;
    virtual QByteArray Encode(const QByteArray& data) const = 0;
    virtual QByteArray Decode(const QByteArray& data) const = 0;
};

class TFormat_Copy final : public TDECFormat {
public:
    QByteArray Encode(const QByteArray& data) const override { return data; }
    QByteArray Decode(const QByteArray& data) const override { return data; }
};

// The format itself, or TFormat_Copy for none.
const TDECFormat& formatOrCopy(const TDECFormat* format);
// The raw bytes in the format; when a format makes a new text, the raw bytes are wiped.
QByteArray formatWiping(QByteArray& raw, const TDECFormat* format);

} // namespace mb
