#pragma once

#include "engine/objects/ScriptObject.h"

#include <QByteArray>
#include <QString>

namespace mb {

// A stream of bytes with a position. Positions and sizes are 64-bit.
class TStream : public ScriptObject {
public:
    enum Origin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

    // Up to count bytes from the position; the number read.
    virtual qint64 Read(char* buffer, qint64 count) = 0;
    // Count bytes at the position; the number written.
    virtual qint64 Write(const char* buffer, qint64 count) = 0;
    // Moves the position; returns the new one. An origin other than the three,
    // or a position before the start, raises EStreamError.
    qint64 Seek(qint64 offset, int origin);
    qint64 Position() const { return position(); }
    void SetPosition(qint64 pos) { Seek(pos, soFromBeginning); }
    virtual qint64 Size() const = 0;

    // Exactly count bytes, or EReadError "Stream read error" / EWriteError
    // "Stream write error".
    void ReadBuffer(char* buffer, qint64 count);
    void WriteBuffer(const char* buffer, qint64 count);
    void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // Everything from the position to the end.
    QByteArray ReadRest();
    // Copies count bytes of source from its position (count 0: all of source,
    // from its start); the number copied. Fewer bytes in source raise.
    qint64 CopyFrom(TStream& source, qint64 count);

    // What scripts see: texts whose 16-bit characters carry the bytes, two
    // per character, low byte first. ReadText reads up to count bytes into a
    // text of as many characters as bytes were read: the first characters
    // carry the bytes, the others are zero; a count of 0 or less reads
    // nothing. WriteText writes the first count bytes of the text's
    // characters, at most two per character; a negative count writes nothing.
    // Both return the number of bytes moved.
    qint64 ReadText(QString& buffer, qint64 count);
    qint64 WriteText(const QString& buffer, qint64 count);

protected:
    virtual qint64 position() const = 0;
    // Sets an absolute position (0 or more).
    virtual void setPosition(qint64 pos) = 0;
};

} // namespace mb
