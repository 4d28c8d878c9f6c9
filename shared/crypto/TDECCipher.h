#pragma once

#include "shared/crypto/IDECProgress.h"
#include "shared/crypto/TDECFormat.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace mb {

enum class TCipherState : quint8 { csNew, csInitialized, csEncode, csDecode, csPadded, csDone };

enum class TCipherMode : quint8 { cmCTSx, cmCBCx, cmCFB8, cmCFBx, cmOFB8, cmOFBx, cmCFS8, cmCFSx, cmECBx };

// The mode's own name, as the messages show it ("cmCBCx").
QString cipherModeName(TCipherMode mode);

// What a cipher class tells of itself.
struct TCipherContext {
    qint32 KeySize;    // largest key in bytes
    qint32 BlockSize;  // unit of the block functions
    qint32 BufferSize; // size of the vector, feedback and scratch blocks
    qint32 UserSize;   // size of the cipher's key-schedule area
    bool UserSave;     // keep a copy of the schedule made after key set-up
};

class TDECCipher;

// A cipher class reference: makes a new object of the class. None stands for the
// default cipher class.
using TDECCipherClass = std::unique_ptr<TDECCipher> (*)();

void SetDefaultCipherClass(TDECCipherClass cipherClass);
// The class itself, else the default one; raises "No default cipher has been registered".
TDECCipherClass ValidCipher(TDECCipherClass cipherClass);

// Base of the block ciphers: the working memory (one allocation), the state
// machine, initialisation, the nine modes, the MAC, and coding of byte strings,
// streams and files. A concrete cipher adds its context, key set-up and block
// functions. Errors raise EDECException.
class TDECCipher {
public:
    virtual ~TDECCipher();
    TDECCipher(const TDECCipher&) = delete;
    TDECCipher& operator=(const TDECCipher&) = delete;

    virtual TCipherContext Context() const = 0;

    TCipherState State() const { return FState; }
    TCipherMode Mode() const { return FMode; }
    // A different mode first ends an open message (Done).
    void SetMode(TCipherMode value);

    // Without a vector (IVectorSize 0) the vector is the encryption of BufferSize
    // copies of the filler byte.
    void Init(const void* Key, int Size, const void* IVector, int IVectorSize, quint8 IFiller = 0xFF);
    void Init(const QByteArray& Key, const QByteArray& IVector, quint8 IFiller = 0xFF);
    // Ends the message: the scratch block becomes the MAC and the feedback returns to the vector.
    void Done();

    // Source and Dest may be the same buffer; the output is as long as the input.
    void Encode(const void* Source, void* Dest, int DataSize);
    void Decode(const void* Source, void* Dest, int DataSize);

    QByteArray EncodeBinary(const QByteArray& Source, const TDECFormat* Format = nullptr);
    QByteArray DecodeBinary(const QByteArray& Source, const TDECFormat* Format = nullptr);
    // A negative DataSize codes from the source's current position to its end.
    void EncodeStream(QIODevice& Source, QIODevice& Dest, qint64 DataSize, IDECProgress* Progress = nullptr);
    void DecodeStream(QIODevice& Source, QIODevice& Dest, qint64 DataSize, IDECProgress* Progress = nullptr);
    // Codes a whole file into a new file (an existing one is replaced).
    void EncodeFile(const QString& Source, const QString& Dest, IDECProgress* Progress = nullptr);
    void DecodeFile(const QString& Source, const QString& Dest, IDECProgress* Progress = nullptr);

    // Ends the message and returns the encryption of its final feedback register.
    QByteArray CalcMAC(const TDECFormat* Format = nullptr);

    // Wipes every working area and returns to csNew.
    virtual void Protect();

protected:
    explicit TDECCipher(const TCipherContext& context);

    virtual void SetupKey(const quint8* Key, int Size) = 0;
    virtual void EncodeBlock(const quint8* Source, quint8* Dest, int Size) = 0;
    virtual void DecodeBlock(const quint8* Source, quint8* Dest, int Size) = 0;

    // The key-schedule area; it starts on a 4-byte boundary.
    quint8* FUser = nullptr;
    int FUserSize = 0;

private:
    enum class Direction { Encode, Decode };

    void beginCoding(Direction direction);
    void code(Direction direction, const quint8* s, quint8* d, int size);
    void codeStream(Direction direction, QIODevice& source, QIODevice& dest, qint64 size,
                    IDECProgress* progress);
    void codeFile(Direction direction, const QString& source, const QString& dest, IDECProgress* progress);

    void blockChain(Direction direction, bool xorFeedback, const quint8* s, quint8* d, int size);
    void byteFeedback(Direction direction, TCipherMode mode, const quint8* s, quint8* d, int size);
    void keystreamBlocks(Direction direction, TCipherMode mode, const quint8* s, quint8* d, int size);
    void electronicCodebook(Direction direction, const quint8* s, quint8* d, int size);
    void shiftIn(quint8 value);

    TCipherState FState = TCipherState::csNew;
    TCipherMode FMode = TCipherMode::cmCTSx;
    std::unique_ptr<quint32[]> FData;
    int FDataSize = 0;
    int FBufferSize = 0;
    int FBufferIndex = 0;
    int FBlockSize = 0;
    int FKeySize = 0;
    bool FHasUserSave = false;
    quint8* FBuffer = nullptr;
    quint8* FVector = nullptr;
    quint8* FFeedback = nullptr;
    quint8* FUserSave = nullptr;
};

} // namespace mb
