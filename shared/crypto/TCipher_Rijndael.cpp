/*
 * Builds the AES tables once, when the program is compiled, from arithmetic in the AES field, and
 * uses them for TCipher_Rijndael's key set-up and block coding. SetupKey expands the key into the
 * encryption schedule in the first half of FUser and turns it into the schedule of the equivalent
 * inverse cipher in the second half. EncodeBlock and DecodeBlock run the same round loop,
 * cipherBlock, with different tables, final box, schedule and row shift. SetupKey must run before
 * either block function, since both read FRounds and the schedules it writes.
 */
#include "shared/crypto/TCipher_Rijndael.h"

#include "shared/crypto/GaloisField.h"
#include "shared/crypto/SecureWipe.h"

#include <array>
#include <cstring>

namespace mb {

namespace {

// The field of AES: x^8 + x^4 + x^3 + x + 1.
constexpr quint8 aesMul(quint8 a, quint8 b) {
    return gfMultiply(a, b, 0x11B);
}

// Square-and-multiply over the bits of 254 (binary 11111110): the first pass only squares, and the
// later passes multiply in a^2, a^4 … a^128, whose exponents sum to 254. Zero has no inverse and
// maps to 0, as the S-box needs.
constexpr quint8 gfInverse(quint8 a) {
    if (a == 0)
        return 0;
    // a^254 is the inverse in a field of 256 elements.
    quint8 result = 1, base = a;
    for (unsigned e = 254; e; e >>= 1) {
        if (e & 1)
            result = aesMul(result, base);
        base = aesMul(base, base);
    }
    return result;
}

// The shift works on the value promoted to int, and the cast drops what passed bit 7; rotl8(0x81,
// 1) gives 0x103, cut to 0x03.
constexpr quint8 rotl8(quint8 x, int n) {
    return static_cast<quint8>((x << n) | (x >> (8 - n)));
}

constexpr quint32 rotr32(quint32 x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Big-endian packing: a becomes the most significant byte, and byteOf and load use the same order.
constexpr quint32 word(quint8 a, quint8 b, quint8 c, quint8 d) {
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

// Te[k] and Td[k] are Te[0] and Td[0] rotated right by 8k bits, so each row's lookup already puts
// its share of the column into the right bytes.
struct Tables {
    std::array<quint8, 256> S{}, InvS{};
    std::array<std::array<quint32, 256>, 4> Te{}, Td{};
};

constexpr Tables makeTables() {
    Tables t{};
    for (unsigned x = 0; x < 256; ++x) {
        const quint8 b = gfInverse(static_cast<quint8>(x));
        // Affine step of the AES S-box: the inverse XORed with four left rotations of itself and a
        // constant; for x = 0, b is 0 and S[0] is that constant alone.
        const quint8 s = b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63;
        t.S[x] = s;
        // S is a permutation, so every InvS entry is written exactly once.
        t.InvS[s] = static_cast<quint8>(x);
    }
    for (unsigned x = 0; x < 256; ++x) {
        const quint8 s = t.S[x], i = t.InvS[x];
        // The MixColumns column (2s, s, s, 3s) for the substituted byte, so one lookup does
        // SubBytes and MixColumns at once.
        const quint32 te = word(aesMul(s, 2), s, s, aesMul(s, 3));
        // The InvMixColumns column (14i, 9i, 13i, 11i) for the inversely substituted byte.
        const quint32 td = word(aesMul(i, 14), aesMul(i, 9), aesMul(i, 13), aesMul(i, 11));
        for (int k = 0; k < 4; ++k) {
            // k == 0 takes the word unrotated because rotr32 with n = 0 would shift by 32 bits,
            // which C++ leaves undefined for a 32-bit type.
            t.Te[static_cast<std::size_t>(k)][x] = k == 0 ? te : rotr32(te, 8 * k);
            t.Td[static_cast<std::size_t>(k)][x] = k == 0 ? td : rotr32(td, 8 * k);
        }
    }
    return t;
}

constexpr Tables kT = makeTables();

// Index 0 is the most significant byte, row 0 of the column.
inline quint8 byteOf(quint32 w, int index) {
    return static_cast<quint8>(w >> (24 - 8 * index));
}

inline quint32 load(const quint8* p) {
    return word(p[0], p[1], p[2], p[3]);
}

inline void store(quint32 w, quint8* p) {
    p[0] = static_cast<quint8>(w >> 24);
    p[1] = static_cast<quint8>(w >> 16);
    p[2] = static_cast<quint8>(w >> 8);
    p[3] = static_cast<quint8>(w);
}

// SubWord of the key schedule: the S-box applied to each of the four bytes.
quint32 subWord(quint32 w) {
    return word(kT.S[byteOf(w, 0)], kT.S[byteOf(w, 1)], kT.S[byteOf(w, 2)], kT.S[byteOf(w, 3)]);
}

quint32 invMixColumn(quint32 w) {
    // Td maps InvS[x] through InvMixColumns; feeding S[b] leaves InvMixColumns of b.
    return kT.Td[0][kT.S[byteOf(w, 0)]] ^ kT.Td[1][kT.S[byteOf(w, 1)]] ^ kT.Td[2][kT.S[byteOf(w, 2)]] ^
           kT.Td[3][kT.S[byteOf(w, 3)]];
}

// One block through the rounds; `box` and `tables` pick the direction, `shift`
// is the column distance of row 1 (1 forwards, 3 backwards).
template <int shift>
void cipherBlock(const quint32* keys, int rounds, const std::array<std::array<quint32, 256>, 4>& tables,
                 const std::array<quint8, 256>& box, const quint8* in, quint8* out) {
    // s holds the state as four big-endian columns; t takes the next round, because every new
    // column reads three other old columns.
    quint32 s[4], t[4];
    for (int c = 0; c < 4; ++c)
        s[c] = load(in + 4 * c) ^ keys[c];
    for (int r = 1; r < rounds; ++r) {
        keys += 4;
        // Row r of column c comes from column c + r*shift mod 4: with shift 1 this is ShiftRows,
        // with shift 3 its inverse, so when decoding, row 1 of column 0 reads column 3.
        for (int c = 0; c < 4; ++c)
            t[c] = tables[0][byteOf(s[c], 0)] ^ tables[1][byteOf(s[(c + shift) & 3], 1)] ^
                   tables[2][byteOf(s[(c + 2 * shift) & 3], 2)] ^
                   tables[3][byteOf(s[(c + 3 * shift) & 3], 3)] ^ keys[c];
        std::memcpy(s, t, sizeof s);
    }
    // The last round has no MixColumns, so it looks up the plain S or InvS box and builds the word
    // byte by byte.
    keys += 4;
    for (int c = 0; c < 4; ++c)
        t[c] = word(box[byteOf(s[c], 0)], box[byteOf(s[(c + shift) & 3], 1)],
                    box[byteOf(s[(c + 2 * shift) & 3], 2)], box[byteOf(s[(c + 3 * shift) & 3], 3)]) ^
               keys[c];
    for (int c = 0; c < 4; ++c)
        store(t[c], out + 4 * c);
    secureZero(s, sizeof s);
    secureZero(t, sizeof t);
}

} // namespace

// With BufferSize 16 the base places three 16-byte blocks before the 480-byte schedule area, which
// holds two schedules of 60 words each.
TCipher_Rijndael::TCipher_Rijndael() : TDECCipher(ClassContext()) {}

TCipher_Rijndael::~TCipher_Rijndael() {
    FRounds = 0;
}

std::unique_ptr<TDECCipher> TCipher_Rijndael::Make() {
    return std::make_unique<TCipher_Rijndael>();
}

TCipherContext TCipher_Rijndael::ClassContext() {
    return TCipherContext{
        .KeySize = 32, .BlockSize = 16, .BufferSize = 16, .UserSize = 480, .UserSave = false};
}

void TCipher_Rijndael::SetupKey(const quint8* Key, int Size) {
    // Key length picks the rounds: 16 bytes or fewer give 10, 17 to 24 give 12 (a 20-byte key is
    // padded to 24), more give 14.
    FRounds = Size <= 16 ? 10 : Size <= 24 ? 12 : 14;
    const int nk = FRounds - 6; // key words: 4, 6 or 8
    // Shorter keys are zero-padded up to the chosen length, and at most 32 bytes are copied.
    quint8 padded[32] = {};
    if (Size > 0)
        std::memcpy(padded, Key, static_cast<std::size_t>(qMin(Size, 32)));
    quint32* w = encryptionKeys();
    // Round keys needed: 4 words per round plus one; 14 rounds give 60, exactly kScheduleWords.
    const int total = 4 * (FRounds + 1);
    for (int i = 0; i < nk; ++i)
        w[i] = load(padded + 4 * i);
    quint8 rcon = 1;
    for (int i = nk; i < total; ++i) {
        quint32 temp = w[i - 1];
        // Every nk-th word gets RotWord, SubWord and the round constant; rcon doubles in the
        // field, so after 0x80 it becomes 0x1B.
        if (i % nk == 0) {
            temp = subWord((temp << 8) | (temp >> 24)) ^ (quint32(rcon) << 24);
            rcon = aesMul(rcon, 2);
        } else if (nk > 6 && i % nk == 4) {
            temp = subWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    secureZero(padded, sizeof padded);
    // Equivalent inverse cipher: round keys in reverse order, InvMixColumns on the inner ones.
    quint32* dk = decryptionKeys();
    // Decryption round r uses encryption round FRounds - r; the inner keys go through
    // InvMixColumns so that DecodeBlock can use the same table-driven round as EncodeBlock.
    for (int r = 0; r <= FRounds; ++r)
        for (int c = 0; c < 4; ++c) {
            const quint32 k = w[4 * (FRounds - r) + c];
            dk[4 * r + c] = (r == 0 || r == FRounds) ? k : invMixColumn(k);
        }
}

// The size argument is ignored; a block is always 16 bytes.
void TCipher_Rijndael::EncodeBlock(const quint8* Source, quint8* Dest, int) {
    cipherBlock<1>(encryptionKeys(), FRounds, kT.Te, kT.S, Source, Dest);
}

void TCipher_Rijndael::DecodeBlock(const quint8* Source, quint8* Dest, int) {
    cipherBlock<3>(decryptionKeys(), FRounds, kT.Td, kT.InvS, Source, Dest);
}

} // namespace mb
