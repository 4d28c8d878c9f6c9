/*
 * Whirlpool's compression and final padding over 64-byte blocks, with the state held as eight
 * 64-bit rows read most significant byte first. ProcessBlock builds the round keys from the
 * chaining value in FDigest, runs ten rounds on the block mixed with that key, and folds the
 * result back with both the old value and the block. ProcessBlock dereferences FTableC and
 * FTableR, so they must point at a version's tables before the first block, which leaves the
 * choice of version to the derived class. FinishDigest pads the base's buffered tail and writes
 * FCount into the last 32 bytes of the final block.
 */
#include "shared/crypto/THashBaseWhirlpool.h"

#include "shared/crypto/SecureWipe.h"

#include <cstring>

namespace mb {

namespace {

// Big-endian: bytes 01 02 .. 08 give 0x0102030405060708, and storeRow undoes it.
quint64 loadRow(const quint8* p) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

void storeRow(quint64 v, quint8* p) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<quint8>(v);
        v >>= 8;
    }
}

using State = std::array<quint64, 8>;

// Substitution, column rotation and row diffusion in one pass through the tables, then the key.
inline void round(const std::array<std::array<quint64, 256>, 8>& C, const State& in, const State& key,
                  State& out) {
    for (int i = 0; i < 8; ++i) {
        quint64 v = key[static_cast<std::size_t>(i)];
        // Output row i takes byte j from input row (i - j) mod 8, so row 0 takes byte 1 of row 7;
        // that offset is the column rotation.
        for (int j = 0; j < 8; ++j)
            v ^= C[static_cast<std::size_t>(j)]
                  [(in[static_cast<std::size_t>((i - j) & 7)] >> (56 - 8 * j)) & 0xFF];
        out[static_cast<std::size_t>(i)] = v;
    }
}

} // namespace

THashBaseWhirlpool::~THashBaseWhirlpool() {
    secureZero(FDigest.data(), FDigest.size());
}

void THashBaseWhirlpool::ProcessBlock(const quint8* block) {
    const auto& C = *FTableC;
    State H, M, K, state, next;
    for (int i = 0; i < 8; ++i) {
        H[static_cast<std::size_t>(i)] = loadRow(FDigest.data() + 8 * i);
        M[static_cast<std::size_t>(i)] = loadRow(block + 8 * i);
        K[static_cast<std::size_t>(i)] = H[static_cast<std::size_t>(i)];
        state[static_cast<std::size_t>(i)] = M[static_cast<std::size_t>(i)] ^ K[static_cast<std::size_t>(i)];
    }
    for (std::size_t r = 0; r < 10; ++r) {
        // The key schedule is the same round, keyed by a constant that is zero except in its first
        // row.
        const State constant{(*FTableR)[r], 0, 0, 0, 0, 0, 0, 0};
        round(C, K, constant, next);
        K = next;
        round(C, state, K, next);
        state = next;
    }
    for (int i = 0; i < 8; ++i) {
        const auto s = static_cast<std::size_t>(i);
        storeRow(state[s] ^ H[s] ^ M[s], FDigest.data() + 8 * i);
    }
    secureZero(K.data(), sizeof K);
    secureZero(state.data(), sizeof state);
    secureZero(next.data(), sizeof next);
    secureZero(M.data(), sizeof M);
}

void THashBaseWhirlpool::FinishDigest() {
    // A zero padding byte means the default 0x80, which then stays set in FPaddingByte.
    if (FPaddingByte == 0)
        FPaddingByte = 0x80;
    quint8* buffer = FBuffer.get();
    buffer[FBufferIndex++] = FPaddingByte;
    // The count needs bytes 32 to 63 free: 40 buffered bytes become 41 with padding, so a
    // zero-filled block goes out first and the count lands in a fresh block.
    if (FBufferIndex > 32) {
        std::memset(buffer + FBufferIndex, 0, static_cast<std::size_t>(kBlockSize - FBufferIndex));
        ProcessBlock(buffer);
        FBufferIndex = 0;
    }
    std::memset(buffer + FBufferIndex, 0, static_cast<std::size_t>(kBlockSize - FBufferIndex));
    // The 256-bit count, most significant byte first, fills bytes 32 to 63.
    for (std::size_t w = 0; w < FCount.size(); ++w) {
        const quint32 word = FCount[w];
        quint8* p = buffer + kBlockSize - 4 * (w + 1);
        p[0] = static_cast<quint8>(word >> 24);
        p[1] = static_cast<quint8>(word >> 16);
        p[2] = static_cast<quint8>(word >> 8);
        p[3] = static_cast<quint8>(word);
    }
    ProcessBlock(buffer);
}

} // namespace mb
