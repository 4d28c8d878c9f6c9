#pragma once

#include "shared/crypto/IDECProgress.h"
#include "shared/crypto/TDECFormat.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <memory>

namespace mb {

class TDECHash;

// A hash class reference: makes a new object of the class. None stands for the
// default hash class.
using TDECHashClass = std::unique_ptr<TDECHash> (*)();

void SetDefaultHashClass(TDECHashClass hashClass);
// The class itself, else the default one; raises "No default hash are registered".
TDECHashClass ValidHash(TDECHashClass hashClass);

// Base of the iterated hash functions: block buffering, the 256-bit bit counter
// and the life cycle Init, Calc, Done, Digest.
class TDECHash {
public:
    virtual ~TDECHash();
    TDECHash(const TDECHash&) = delete;
    TDECHash& operator=(const TDECHash&) = delete;

    void Init();
    void Calc(const void* Data, qint64 DataSize);
    void Done();
    // DigestSize() bytes, readable after Done until the next Init.
    virtual const quint8* Digest() const = 0;
    QByteArray DigestStr(const TDECFormat* Format = nullptr) const;

    virtual int DigestSize() const = 0;
    virtual int BlockSize() const = 0;

    quint8 PaddingByte() const { return FPaddingByte; }
    void SetPaddingByte(quint8 value) { FPaddingByte = value; }

    // One-shot class operations. Each makes its own object and frees it, also
    // when an exception passes.
    static QByteArray CalcBuffer(TDECHashClass cls, const void* Buffer, qint64 BufferSize,
                                 const TDECFormat* Format = nullptr);
    static QByteArray CalcBinary(TDECHashClass cls, const QByteArray& Data,
                                 const TDECFormat* Format = nullptr);
    // A negative Size hashes the whole stream from its start.
    static QByteArray CalcStream(TDECHashClass cls, QIODevice& Stream, qint64 Size,
                                 const TDECFormat* Format = nullptr, IDECProgress* Progress = nullptr);
    static QByteArray CalcFile(TDECHashClass cls, const QString& FileName, const TDECFormat* Format = nullptr,
                               IDECProgress* Progress = nullptr);

    // Mask and key derivations built on the hash.
    static QByteArray MGF1(TDECHashClass cls, const void* Data, int DataSize, int MaskSize,
                           const TDECFormat* Format = nullptr);
    static QByteArray MGF1(TDECHashClass cls, const QByteArray& Data, int MaskSize,
                           const TDECFormat* Format = nullptr);
    static QByteArray KDF2(TDECHashClass cls, const void* Data, int DataSize, const void* Seed, int SeedSize,
                           int MaskSize, const TDECFormat* Format = nullptr);
    static QByteArray KDF2(TDECHashClass cls, const QByteArray& Data, const QByteArray& Seed, int MaskSize,
                           const TDECFormat* Format = nullptr);
    static QByteArray KDFx(TDECHashClass cls, const void* Data, int DataSize, const void* Seed, int SeedSize,
                           int MaskSize, const TDECFormat* Format, quint32 Index);
    static QByteArray KDFx(TDECHashClass cls, const QByteArray& Data, const QByteArray& Seed, int MaskSize,
                           const TDECFormat* Format, quint32 Index);
    static QByteArray MGFx(TDECHashClass cls, const void* Data, int DataSize, int MaskSize,
                           const TDECFormat* Format, quint32 Index);
    static QByteArray MGFx(TDECHashClass cls, const QByteArray& Data, int MaskSize, const TDECFormat* Format,
                           quint32 Index);

protected:
    TDECHash() = default;

    virtual void ProcessBlock(const quint8* block) = 0;
    virtual void InitDigest() = 0;
    virtual void FinishDigest() = 0;

    // Bits hashed since Init, least significant word first.
    std::array<quint32, 8> FCount{};
    std::unique_ptr<quint8[]> FBuffer;
    int FBufferSize = 0;
    int FBufferIndex = 0;
    quint8 FPaddingByte = 0;

private:
    void releaseBuffer();
    void addBits(qint64 byteCount);
};

} // namespace mb
