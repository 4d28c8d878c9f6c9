/*
 * Implements the cipher base: one allocation holds the vector, the feedback register, the scratch
 * block and the key schedule, plus a saved copy of the schedule when the class asks for one. A
 * state machine gates the calls: Init leads to csInitialized, coding to csEncode or csDecode, a
 * partial tail in the block-chaining modes to csPadded, and Done or CalcMAC to csDone. Encode and
 * Decode go through code, which picks a mode helper by FMode; every helper calls the subclass's
 * block functions and keeps FFeedback, FBuffer and FBufferIndex between calls, so a message can be
 * fed in pieces. Done puts the MAC in FBuffer and resets the feedback to the vector, so the next
 * message starts again under the same key. The byte-string, stream and file helpers all end in
 * code.
 */
#include "shared/crypto/TDECCipher.h"

#include "shared/crypto/DECStream.h"
#include "shared/crypto/DefaultClass.h"
#include "shared/crypto/EDECException.h"
#include "shared/crypto/SecureWipe.h"

#include <QFile>

#include <cstring>

namespace mb {

namespace {

DefaultClass<TDECCipherClass>& defaultCipherClass() {
    static DefaultClass<TDECCipherClass> value("No default cipher has been registered");
    return value;
}

void xorBytes(const quint8* a, const quint8* b, quint8* out, int size) {
    for (int i = 0; i < size; ++i)
        out[i] = a[i] ^ b[i];
}

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
int alignedTo4(int size) {
    return (size + 3) & ~3;
}

} // namespace

QString cipherModeName(TCipherMode mode) {
    // Indexed by the enumerator's value, so the order must follow TCipherMode.
    static const char* const names[] = {"cmCTSx", "cmCBCx", "cmCFB8", "cmCFBx", "cmOFB8",
                                        "cmOFBx", "cmCFS8", "cmCFSx", "cmECBx"};
    return QString::fromLatin1(names[static_cast<int>(mode)]);
}

void SetDefaultCipherClass(TDECCipherClass cipherClass) {
    defaultCipherClass().set(cipherClass);
}

TDECCipherClass ValidCipher(TDECCipherClass cipherClass) {
    return defaultCipherClass().valid(cipherClass);
}

TDECCipher::TDECCipher(const TCipherContext& context)
    : FBufferSize(context.BufferSize), FBlockSize(context.BlockSize), FKeySize(context.KeySize),
      FHasUserSave(context.UserSave) {
    FUserSize = context.UserSize;
    // For AES (BufferSize 16, UserSize 480, no saved copy) the three blocks take 48 bytes, FUser
    // starts at 48, FDataSize is 528, and 132 words are allocated.
    const int userOffset = alignedTo4(3 * FBufferSize);
    FDataSize = userOffset + FUserSize * (FHasUserSave ? 2 : 1);
    // Allocating quint32 words gives the 4-byte alignment that FUser needs, since userOffset is
    // itself a multiple of 4.
    FData = std::make_unique<quint32[]>(static_cast<std::size_t>(alignedTo4(FDataSize) / 4));
    quint8* base = reinterpret_cast<quint8*>(FData.get());
    FVector = base;
    FFeedback = base + FBufferSize;
    FBuffer = base + 2 * FBufferSize;
    FUser = base + userOffset;
    FUserSave = FHasUserSave ? FUser + FUserSize : nullptr;
    TDECCipher::Protect();
}

TDECCipher::~TDECCipher() {
    TDECCipher::Protect();
    FVector = FFeedback = FBuffer = FUser = FUserSave = nullptr;
}

void TDECCipher::Protect() {
    FState = TCipherState::csNew;
    FBufferIndex = 0;
    // Four full passes; the last pattern leaves every byte zero.
    for (const unsigned char pattern : {0x55, 0xAA, 0xFF, 0x00})
        secureFill(FData.get(), static_cast<std::size_t>(FDataSize), pattern);
}

void TDECCipher::SetMode(TCipherMode value) {
    if (value == FMode)
        return;
    // Only an open or padded message is ended; in csInitialized or csDone the mode changes without
    // touching the feedback.
    if (FState == TCipherState::csEncode || FState == TCipherState::csDecode ||
        FState == TCipherState::csPadded)
        Done();
    FMode = value;
}

void TDECCipher::Init(const void* Key, int Size, const void* IVector, int IVectorSize, quint8 IFiller) {
    // Wipes first, so the old key is gone even when a size check below raises.
    Protect();
    if (Size > FKeySize)
        throw EDECException(QStringLiteral("Keymaterial is too large for use (Security Issue)"));
    if (IVectorSize > FBufferSize)
        throw EDECException(QStringLiteral("Initvector is too large for use (Security Issue)"));
    try {
        SetupKey(static_cast<const quint8*>(Key), qMax(Size, 0));
        // Keeps the schedule as SetupKey made it; it is copied back after the vector's encryption
        // and in Done, for ciphers whose block function changes FUser.
        if (FHasUserSave)
            std::memcpy(FUserSave, FUser, static_cast<std::size_t>(FUserSize));
        std::memset(FVector, IFiller, static_cast<std::size_t>(FBufferSize));
        if (IVectorSize <= 0) {
            // No vector given: the vector is the encryption of BufferSize filler bytes; for AES
            // with filler 0xFF, of 16 bytes 0xFF.
            EncodeBlock(FVector, FVector, FBufferSize);
            if (FHasUserSave)
                std::memcpy(FUser, FUserSave, static_cast<std::size_t>(FUserSize));
        } else {
            // A shorter vector overwrites only its own length; with 8 bytes and BufferSize 16,
            // bytes 8 to 15 stay filler bytes.
            std::memcpy(FVector, IVector, static_cast<std::size_t>(IVectorSize));
        }
    } catch (...) {
        // Any failure in key set-up or the block function wipes everything and returns to csNew
        // before rethrowing.
        Protect();
        throw;
    }
    std::memcpy(FFeedback, FVector, static_cast<std::size_t>(FBufferSize));
    FState = TCipherState::csInitialized;
}

void TDECCipher::Init(const QByteArray& Key, const QByteArray& IVector, quint8 IFiller) {
    Init(Key.constData(), Key.size(), IVector.constData(), IVector.size(), IFiller);
}

void TDECCipher::Done() {
    // Without a key there is no message to end; coding must stay refused.
    if (FState == TCipherState::csDone || FState == TCipherState::csNew)
        return;
    FState = TCipherState::csDone;
    FBufferIndex = 0;
    // The MAC is the encryption of the final feedback register, left in FBuffer.
    EncodeBlock(FFeedback, FBuffer, FBufferSize);
    std::memcpy(FFeedback, FVector, static_cast<std::size_t>(FBufferSize));
    if (FHasUserSave)
        std::memcpy(FUser, FUserSave, static_cast<std::size_t>(FUserSize));
}

QByteArray TDECCipher::CalcMAC(const TDECFormat* Format) {
    if (FState == TCipherState::csNew)
        throw EDECException(QStringLiteral("Cipher is not in valid state for this action"));
    // The message is closed before the mode check, so an ECB cipher still ends up in csDone when
    // this raises; in csDone Done does nothing, so a second call returns the same MAC.
    Done();
    if (FMode == TCipherMode::cmECBx)
        throw EDECException(QStringLiteral("Invalid Cipher mode to compute MAC"));
    // Copies FBuffer; formatWiping wipes only this copy, never FBuffer.
    QByteArray mac(reinterpret_cast<const char*>(FBuffer), FBufferSize);
    return formatWiping(mac, Format);
}

void TDECCipher::beginCoding(Direction direction) {
    const TCipherState own = direction == Direction::Encode ? TCipherState::csEncode : TCipherState::csDecode;
    // Coding is allowed after Init, after Done, or when continuing in the same direction;
    // switching direction mid-message raises.
    if (FState != TCipherState::csInitialized && FState != own && FState != TCipherState::csDone) {
        if (FState == TCipherState::csPadded)
            throw EDECException(QStringLiteral("Cipher has already been padded, cannot process message"));
        throw EDECException(QStringLiteral("Cipher is not in valid state for this action"));
    }
    FState = own;
}

void TDECCipher::Encode(const void* Source, void* Dest, int DataSize) {
    code(Direction::Encode, static_cast<const quint8*>(Source), static_cast<quint8*>(Dest), DataSize);
}

void TDECCipher::Decode(const void* Source, void* Dest, int DataSize) {
    code(Direction::Decode, static_cast<const quint8*>(Source), static_cast<quint8*>(Dest), DataSize);
}

void TDECCipher::code(Direction direction, const quint8* s, quint8* d, int size) {
    // The state check comes before the size check, so a zero-length call still opens the message
    // or raises.
    beginCoding(direction);
    if (size <= 0)
        return;
    switch (FMode) {
    case TCipherMode::cmCTSx:
        blockChain(direction, true, s, d, size);
        break;
    case TCipherMode::cmCBCx:
        blockChain(direction, false, s, d, size);
        break;
    case TCipherMode::cmCFB8:
    case TCipherMode::cmOFB8:
    case TCipherMode::cmCFS8:
        byteFeedback(direction, FMode, s, d, size);
        break;
    case TCipherMode::cmCFBx:
    case TCipherMode::cmOFBx:
    case TCipherMode::cmCFSx:
        keystreamBlocks(direction, FMode, s, d, size);
        break;
    case TCipherMode::cmECBx:
        electronicCodebook(direction, s, d, size);
        break;
    }
}

void TDECCipher::shiftIn(quint8 value) {
    // Drops the oldest byte and appends the new one at the end of the register.
    std::memmove(FFeedback, FFeedback + 1, static_cast<std::size_t>(FBufferSize - 1));
    FFeedback[FBufferSize - 1] = value;
}

// cmCBCx (F = C) and cmCTSx (F = F xor C) over whole blocks; a tail is coded
// byte by byte as in cmCFB8 or cmCFS8 and pads the message.
void TDECCipher::blockChain(Direction direction, bool xorFeedback, const quint8* s, quint8* d, int size) {
    const int bs = FBufferSize;
    int i = 0;
    for (; i + bs <= size; i += bs) {
        if (direction == Direction::Encode) {
            // C = E(P xor F); cmCBCx then sets F to C, while cmCTSx XORs C into F.
            xorBytes(s + i, FFeedback, d + i, bs);
            EncodeBlock(d + i, d + i, bs);
            if (xorFeedback)
                xorBytes(FFeedback, d + i, FFeedback, bs);
            else
                std::memcpy(FFeedback, d + i, static_cast<std::size_t>(bs));
        } else {
            // Keep the cipher block: the destination may be the source.
            std::memcpy(FBuffer, s + i, static_cast<std::size_t>(bs));
            DecodeBlock(FBuffer, d + i, bs);
            // P = D(C) xor F, using the cipher block saved in FBuffer.
            xorBytes(d + i, FFeedback, d + i, bs);
            if (xorFeedback)
                xorBytes(FFeedback, FBuffer, FFeedback, bs);
            else
                std::memcpy(FFeedback, FBuffer, static_cast<std::size_t>(bs));
        }
    }
    // A tail shorter than a block, such as the last 4 of 20 bytes with BufferSize 16, is coded
    // byte-wise, and csPadded then refuses further coding until Done.
    if (i < size) {
        byteFeedback(direction, xorFeedback ? TCipherMode::cmCFS8 : TCipherMode::cmCFB8, s + i, d + i,
                     size - i);
        FState = TCipherState::csPadded;
    }
}

// cmCFB8, cmOFB8 and cmCFS8: one block encryption per byte, the register shifts by one byte.
void TDECCipher::byteFeedback(Direction direction, TCipherMode mode, const quint8* s, quint8* d, int size) {
    const int last = FBufferSize - 1;
    for (int i = 0; i < size; ++i) {
        // One full block encryption for each byte; only its first byte is used as the keystream.
        EncodeBlock(FFeedback, FBuffer, FBufferSize);
        const quint8 key = FBuffer[0];
        const quint8 in = s[i];
        const quint8 out = in ^ key;
        // The feedback always takes the cipher byte, the output when encoding and the input when
        // decoding, so both directions shift the same bytes into the register.
        const quint8 cipherByte = direction == Direction::Encode ? out : in;
        switch (mode) {
        case TCipherMode::cmOFB8:
            shiftIn(key);
            break;
        case TCipherMode::cmCFS8:
            // The argument is computed before shiftIn moves the register, so it uses the old last
            // byte.
            shiftIn(FFeedback[last] ^ cipherByte);
            break;
        default:
            shiftIn(cipherByte);
            break;
        }
        d[i] = out;
    }
}

// cmCFBx, cmOFBx and cmCFSx: a keystream block serves BufferSize bytes, and what
// a call leaves of it serves the next call.
void TDECCipher::keystreamBlocks(Direction direction, TCipherMode mode, const quint8* s, quint8* d,
                                 int size) {
    const int bs = FBufferSize;
    // cmOFBx encrypts the register in place, so the keystream block is also the next feedback; the
    // other two modes keep the keystream in FBuffer and write cipher bytes into FFeedback.
    quint8* keystream = mode == TCipherMode::cmOFBx ? FFeedback : FBuffer;
    for (int i = 0; i < size; ++i) {
        // With BufferSize 16, a 10-byte call leaves the index at 10; the next 10-byte call uses
        // bytes 10 to 15 and then makes a fresh block for its last 4 bytes.
        if (FBufferIndex == 0 || FBufferIndex >= bs) {
            EncodeBlock(FFeedback, keystream, bs);
            FBufferIndex = 0;
        }
        const quint8 in = s[i];
        const quint8 out = in ^ keystream[FBufferIndex];
        const quint8 cipherByte = direction == Direction::Encode ? out : in;
        if (mode == TCipherMode::cmCFBx)
            FFeedback[FBufferIndex] = cipherByte;
        else if (mode == TCipherMode::cmCFSx)
            FFeedback[FBufferIndex] ^= cipherByte;
        d[i] = out;
        ++FBufferIndex;
    }
}

void TDECCipher::electronicCodebook(Direction direction, const quint8* s, quint8* d, int size) {
    auto block = [&](const quint8* from, quint8* to, int length) {
        if (direction == Direction::Encode)
            EncodeBlock(from, to, length);
        else
            DecodeBlock(from, to, length);
    };
    // A block size of 0 or 1 hands the whole input to one block call.
    if (FBlockSize <= 1) {
        block(s, d, size);
        return;
    }
    const int bs = FBufferSize;
    int i = 0;
    for (; i + bs <= size; i += bs)
        block(s + i, d + i, bs);
    const int tail = size - i;
    if (tail == 0)
        return;
    // AES has BlockSize equal to BufferSize, so any tail left after the whole blocks raises here;
    // csPadded is set first, so the cipher refuses further coding.
    if (tail % FBlockSize != 0) {
        FState = TCipherState::csPadded;
        throw EDECException(QStringLiteral("Message length for %1 must be a multiple of %2 bytes")
                                .arg(cipherModeName(FMode))
                                .arg(FBlockSize));
    }
    block(s + i, d + i, tail);
}

QByteArray TDECCipher::EncodeBinary(const QByteArray& Source, const TDECFormat* Format) {
    // The raw output is as long as the input; a format, when given, is applied afterwards and the
    // raw bytes are wiped.
    QByteArray coded(Source.size(), Qt::Uninitialized);
    Encode(Source.constData(), coded.data(), static_cast<int>(Source.size()));
    return formatWiping(coded, Format);
}

QByteArray TDECCipher::DecodeBinary(const QByteArray& Source, const TDECFormat* Format) {
    // The format is undone first; detach gives the bytes their own storage, so decoding in place
    // leaves Source's shared data untouched, and the result is raw.
    QByteArray bytes = formatOrCopy(Format).Decode(Source);
    bytes.detach();
    Decode(bytes.constData(), bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

void TDECCipher::codeStream(Direction direction, QIODevice& source, QIODevice& dest, qint64 size,
                            IDECProgress* progress) {
    if (size < 0)
        size = qMax<qint64>(source.size() - source.pos(), 0);
    processStreamChunks(source, size, streamBufferSize(), FBlockSize, progress, [&](char* chunk, int length) {
        // Each chunk is coded in place and written out before the next one is read.
        quint8* bytes = reinterpret_cast<quint8*>(chunk);
        code(direction, bytes, bytes, length);
        writeAllOrThrow(dest, chunk, length);
    });
}

void TDECCipher::EncodeStream(QIODevice& Source, QIODevice& Dest, qint64 DataSize, IDECProgress* Progress) {
    codeStream(Direction::Encode, Source, Dest, DataSize, Progress);
}

void TDECCipher::DecodeStream(QIODevice& Source, QIODevice& Dest, qint64 DataSize, IDECProgress* Progress) {
    codeStream(Direction::Decode, Source, Dest, DataSize, Progress);
}

void TDECCipher::codeFile(Direction direction, const QString& source, const QString& dest,
                          IDECProgress* progress) {
    QFile in(source);
    openForReading(in);
    QFile out(dest);
    createForWriting(out);
    // The whole input file is coded.
    codeStream(direction, in, out, in.size(), progress);
    // A failed flush raises std::runtime_error, not EDECException.
    if (!out.flush())
        throw std::runtime_error("Stream write error");
}

void TDECCipher::EncodeFile(const QString& Source, const QString& Dest, IDECProgress* Progress) {
    codeFile(Direction::Encode, Source, Dest, Progress);
}

void TDECCipher::DecodeFile(const QString& Source, const QString& Dest, IDECProgress* Progress) {
    codeFile(Direction::Decode, Source, Dest, Progress);
}

} // namespace mb
