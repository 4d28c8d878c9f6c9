/*
 * Base of the hash functions: Init allocates a block buffer and clears the bit counter, Calc feeds
 * whole blocks to ProcessBlock and keeps a partial one, and Done finishes the digest and wipes the
 * buffer. Calls must come in the order Init, any number of Calc, Done, and only then Digest or
 * DigestStr. Static helpers make a hash from a class reference, falling back to the default class,
 * and digest buffers, streams and files in one call. KDF2 and MGF1 build masks by hashing a
 * counter with the data, while KDFx and MGFx build each byte from one whole digest.
 */
#include "shared/crypto/TDECHash.h"

#include "shared/crypto/DECStream.h"
#include "shared/crypto/DefaultClass.h"
#include "shared/crypto/EDECException.h"
#include "shared/crypto/SecureWipe.h"

#include <QFile>

#include <cstring>

namespace mb {

namespace {

DefaultClass<TDECHashClass>& defaultHashClass() {
    static DefaultClass<TDECHashClass> value("No default hash are registered");
    return value;
}

// Big-endian: the most significant byte comes first.
void appendBE32(quint8 (&out)[4], quint32 value) {
    out[0] = static_cast<quint8>(value >> 24);
    out[1] = static_cast<quint8>(value >> 16);
    out[2] = static_cast<quint8>(value >> 8);
    out[3] = static_cast<quint8>(value);
}

void calcBE32(TDECHash& hash, quint32 value) {
    quint8 bytes[4];
    appendBE32(bytes, value);
    hash.Calc(bytes, 4);
}

// A null class reference means the default class; ValidHash raises when none is registered.
std::unique_ptr<TDECHash> makeHash(TDECHashClass cls) {
    return ValidHash(cls)();
}

} // namespace

void SetDefaultHashClass(TDECHashClass hashClass) {
    defaultHashClass().set(hashClass);
}

TDECHashClass ValidHash(TDECHashClass hashClass) {
    return defaultHashClass().valid(hashClass);
}

TDECHash::~TDECHash() {
    releaseBuffer();
}

void TDECHash::releaseBuffer() {
    // The buffer is wiped before it is freed.
    if (FBuffer)
        secureZero(FBuffer.get(), static_cast<std::size_t>(FBufferSize));
    FBuffer.reset();
    FBufferSize = 0;
}

void TDECHash::Init() {
    releaseBuffer();
    FBufferIndex = 0;
    FBufferSize = BlockSize();
    FBuffer = std::make_unique<quint8[]>(static_cast<std::size_t>(FBufferSize));
    // FCount holds the bit count as 32-bit words, the least significant first.
    FCount.fill(0);
    InitDigest();
}

void TDECHash::addBits(qint64 byteCount) {
    // 8 * byteCount can exceed 64 bits; add it as a 67-bit number.
    const quint64 count = static_cast<quint64>(byteCount);
    // count << 3 keeps the low 64 bits of the bit count, and count >> 61 holds the three bits that
    // overflow; 2^61 bytes give low = 0 and parts {0, 0, 1}, which is 2^64 bits.
    const quint64 low = count << 3;
    const quint64 parts[3] = {low & 0xFFFFFFFFu, low >> 32, count >> 61};
    quint64 carry = 0;
    for (std::size_t i = 0; i < FCount.size(); ++i) {
        const quint64 sum = quint64(FCount[i]) + (i < 3 ? parts[i] : 0) + carry;
        FCount[i] = static_cast<quint32>(sum);
        carry = sum >> 32;
    }
    // A carry out of the top word means the counter overflowed.
    if (carry)
        throw EDECException(QStringLiteral("Hash function have to many bits processed"));
}

void TDECHash::Calc(const void* Data, qint64 DataSize) {
    // Zero or negative sizes return before the initialisation check, so they never raise.
    if (DataSize <= 0)
        return;
    if (!FBuffer)
        throw EDECException(QStringLiteral("Hash must be initialized"));
    addBits(DataSize);
    const quint8* data = static_cast<const quint8*>(Data);
    // First fills the partial block: with BlockSize 64, index 50 and 20 new bytes, 14 complete the
    // block, which is processed, and the last 6 start a new one at index 6.
    if (FBufferIndex > 0) {
        const int free = FBufferSize - FBufferIndex;
        if (DataSize < free) {
            std::memcpy(FBuffer.get() + FBufferIndex, data, static_cast<std::size_t>(DataSize));
            FBufferIndex += static_cast<int>(DataSize);
            return;
        }
        std::memcpy(FBuffer.get() + FBufferIndex, data, static_cast<std::size_t>(free));
        ProcessBlock(FBuffer.get());
        data += free;
        DataSize -= free;
    }
    // Whole blocks are processed straight from the caller's data, without copying.
    while (DataSize >= FBufferSize) {
        ProcessBlock(data);
        data += FBufferSize;
        DataSize -= FBufferSize;
    }
    std::memcpy(FBuffer.get(), data, static_cast<std::size_t>(DataSize));
    FBufferIndex = static_cast<int>(DataSize);
}

void TDECHash::Done() {
    // Done releases the buffer, so a second Done without Init raises here; the digest stays
    // readable.
    if (!FBuffer)
        throw EDECException(QStringLiteral("Hash must be initialized"));
    FinishDigest();
    releaseBuffer();
}

QByteArray TDECHash::DigestStr(const TDECFormat* Format) const {
    // Copies the digest; a format, when given, wipes only this copy.
    QByteArray raw(reinterpret_cast<const char*>(Digest()), DigestSize());
    return formatWiping(raw, Format);
}

QByteArray TDECHash::CalcBuffer(TDECHashClass cls, const void* Buffer, qint64 BufferSize,
                                const TDECFormat* Format) {
    auto hash = makeHash(cls);
    hash->Init();
    hash->Calc(Buffer, BufferSize);
    hash->Done();
    return hash->DigestStr(Format);
}

QByteArray TDECHash::CalcBinary(TDECHashClass cls, const QByteArray& Data, const TDECFormat* Format) {
    return CalcBuffer(cls, Data.constData(), Data.size(), Format);
}

QByteArray TDECHash::CalcStream(TDECHashClass cls, QIODevice& Stream, qint64 Size, const TDECFormat* Format,
                                IDECProgress* Progress) {
    auto hash = makeHash(cls);
    hash->Init();
    // Unlike the cipher streams, a negative size hashes the whole stream from position 0.
    if (Size < 0) {
        if (!Stream.seek(0))
            throw std::runtime_error("Stream read error");
        Size = Stream.size();
    }
    processStreamChunks(Stream, Size, hashStreamBufferSize(), hash->BlockSize(), Progress,
                        [&](char* chunk, int length) { hash->Calc(chunk, length); });
    hash->Done();
    return hash->DigestStr(Format);
}

QByteArray TDECHash::CalcFile(TDECHashClass cls, const QString& FileName, const TDECFormat* Format,
                              IDECProgress* Progress) {
    QFile file(FileName);
    openForReading(file);
    return CalcStream(cls, file, file.size(), Format, Progress);
}

QByteArray TDECHash::KDF2(TDECHashClass cls, const void* Data, int DataSize, const void* Seed, int SeedSize,
                          int MaskSize, const TDECFormat* Format) {
    auto hash = makeHash(cls);
    QByteArray out;
    const int digestSize = hash->DigestSize();
    // Rounds = ceil(MaskSize / digestSize); MaskSize 20 with a 16-byte digest gives 2 rounds and
    // 32 bytes, of which the last 12 are wiped and cut off; zero or negative MaskSize gives an
    // empty result.
    const int rounds = MaskSize > 0 ? (MaskSize + digestSize - 1) / digestSize : 0;
    out.reserve(rounds * digestSize);
    for (int i = 0; i < rounds; ++i) {
        // Round i hashes Data, the 4-byte big-endian counter i, then Seed.
        hash->Init();
        hash->Calc(Data, DataSize);
        calcBE32(*hash, static_cast<quint32>(i));
        hash->Calc(Seed, SeedSize);
        hash->Done();
        out.append(reinterpret_cast<const char*>(hash->Digest()), digestSize);
    }
    if (out.size() > MaskSize) {
        secureZero(out.data() + qMax(MaskSize, 0), static_cast<std::size_t>(out.size() - qMax(MaskSize, 0)));
        out.truncate(qMax(MaskSize, 0));
    }
    return formatWiping(out, Format);
}

QByteArray TDECHash::KDF2(TDECHashClass cls, const QByteArray& Data, const QByteArray& Seed, int MaskSize,
                          const TDECFormat* Format) {
    return KDF2(cls, Data.constData(), Data.size(), Seed.constData(), Seed.size(), MaskSize, Format);
}

QByteArray TDECHash::MGF1(TDECHashClass cls, const void* Data, int DataSize, int MaskSize,
                          const TDECFormat* Format) {
    // MGF1 is KDF2 with no seed.
    return KDF2(cls, Data, DataSize, nullptr, 0, MaskSize, Format);
}

QByteArray TDECHash::MGF1(TDECHashClass cls, const QByteArray& Data, int MaskSize, const TDECFormat* Format) {
    return KDF2(cls, Data.constData(), Data.size(), nullptr, 0, MaskSize, Format);
}

// Output byte i is the XOR of all bytes of one digest over: counter i, the bytes already produced,
// Index, the seed length, the seed, the data length and the data. So each byte costs one hash run
// and depends on all the bytes before it; a 32-byte mask takes 32 runs.
QByteArray TDECHash::KDFx(TDECHashClass cls, const void* Data, int DataSize, const void* Seed, int SeedSize,
                          int MaskSize, const TDECFormat* Format, quint32 Index) {
    auto hash = makeHash(cls);
    // Starts as MaskSize zero bytes, or empty when MaskSize is zero or negative.
    QByteArray out(qMax(MaskSize, 0), '\0');
    quint8* produced = reinterpret_cast<quint8*>(out.data());
    const int digestSize = hash->DigestSize();
    for (int i = 0; i < out.size(); ++i) {
        hash->Init();
        calcBE32(*hash, static_cast<quint32>(i));
        // With i = 0 this hashes nothing, since Calc ignores a zero size.
        hash->Calc(produced, i);
        calcBE32(*hash, Index);
        calcBE32(*hash, static_cast<quint32>(SeedSize));
        hash->Calc(Seed, SeedSize);
        calcBE32(*hash, static_cast<quint32>(DataSize));
        hash->Calc(Data, DataSize);
        hash->Done();
        const quint8* digest = hash->Digest();
        quint8 folded = 0;
        for (int k = 0; k < digestSize; ++k)
            folded ^= digest[k];
        produced[i] = folded;
    }
    return formatWiping(out, Format);
}

QByteArray TDECHash::KDFx(TDECHashClass cls, const QByteArray& Data, const QByteArray& Seed, int MaskSize,
                          const TDECFormat* Format, quint32 Index) {
    return KDFx(cls, Data.constData(), Data.size(), Seed.constData(), Seed.size(), MaskSize, Format, Index);
}

QByteArray TDECHash::MGFx(TDECHashClass cls, const void* Data, int DataSize, int MaskSize,
                          const TDECFormat* Format, quint32 Index) {
    // MGFx is KDFx with no seed; the seed length 0 is still hashed as a length field.
    return KDFx(cls, Data, DataSize, nullptr, 0, MaskSize, Format, Index);
}

QByteArray TDECHash::MGFx(TDECHashClass cls, const QByteArray& Data, int MaskSize, const TDECFormat* Format,
                          quint32 Index) {
    return KDFx(cls, Data.constData(), Data.size(), nullptr, 0, MaskSize, Format, Index);
}

} // namespace mb
