#pragma once

#include "shared/crypto/TDECHash.h"

#include <array>

namespace mb {

// The tables of one Whirlpool version: eight combined substitution-and-diffusion
// tables (one per input column) and the ten round constants, each as 8-byte
// rows packed most significant byte first.
struct WhirlpoolTables {
    std::array<std::array<quint64, 256>, 8> C;
    std::array<quint64, 10> R;
};

// Whirlpool's block function, padding and digest; the version comes from InitDigest.
class THashBaseWhirlpool : public TDECHash {
public:
    ~THashBaseWhirlpool() override;

    static constexpr int kDigestSize = 64;
    static constexpr int kBlockSize = 64;

    const quint8* Digest() const override { return FDigest.data(); }
    int DigestSize() const override { return kDigestSize; }
    int BlockSize() const override { return kBlockSize; }

protected:
    void ProcessBlock(const quint8* block) override;
    void FinishDigest() override;

    std::array<quint8, kDigestSize> FDigest{};
    const std::array<std::array<quint64, 256>, 8>* FTableC = nullptr;
    const std::array<quint64, 10>* FTableR = nullptr;
};

} // namespace mb
