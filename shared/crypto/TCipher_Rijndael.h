#pragma once

#include "shared/crypto/TDECCipher.h"

#include <memory>

namespace mb {

// AES (Rijndael with a 128-bit block). Keys shorter than 16, 24 or 32 bytes are
// padded with zero bytes to that length, which fixes 10, 12 or 14 rounds.
class TCipher_Rijndael : public TDECCipher {
public:
    TCipher_Rijndael();
    ~TCipher_Rijndael() override;

    // The class reference for ValidCipher and the like.
    static std::unique_ptr<TDECCipher> Make();
    static TCipherContext ClassContext();

    TCipherContext Context() const override { return ClassContext(); }
    int Rounds() const { return FRounds; }

protected:
    void SetupKey(const quint8* Key, int Size) override;
    void EncodeBlock(const quint8* Source, quint8* Dest, int Size) override;
    void DecodeBlock(const quint8* Source, quint8* Dest, int Size) override;

private:
    // The encryption schedule fills the first half of the area, the decryption schedule the second.
    quint32* encryptionKeys() { return reinterpret_cast<quint32*>(FUser); }
    quint32* decryptionKeys() { return reinterpret_cast<quint32*>(FUser) + kScheduleWords; }

    static constexpr int kScheduleWords = 60;
    int FRounds = 0;
};

} // namespace mb
