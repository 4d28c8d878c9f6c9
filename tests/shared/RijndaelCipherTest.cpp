/*
 * Tests TCipher_Rijndael and its cipher base against OpenSSL's AES used as an oracle: standard
 * known answers, zero-padded key lengths, and each chaining mode checked against an OpenSSL mode
 * or against byte-wise formulas built here from single-block AES. The MAC is checked as one more
 * encryption of the final feedback register. Further tests check that split calls and in-place
 * coding change no byte, and that the state machine refuses coding outside its states with fixed
 * messages and wipes keys. The stream, file and formatted helpers must code like one call.
 */
#include "AesOracle.h"
#include "CryptoTestUtil.h"
#include "shared/crypto/DECStream.h"
#include "shared/crypto/TCipher_Rijndael.h"
#include "support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace mb;
using cryptotest::raisedMessage;
using M = TCipherMode;

namespace {

// All nine modes; the loops below skip or shorten ECBx wherever a length is not a multiple of 16,
// since that mode codes whole blocks only.
const M kAllModes[] = {M::cmCTSx, M::cmCBCx, M::cmCFB8, M::cmCFBx, M::cmOFB8,
                       M::cmOFBx, M::cmCFS8, M::cmCFSx, M::cmECBx};

std::string name(M mode) {
    return cipherModeName(mode).toStdString();
}

// XORs a with b byte by byte; b must be at least as long as a, and every caller passes 16-byte
// blocks.
QByteArray xorWith(QByteArray a, const QByteArray& b) {
    for (int i = 0; i < a.size(); ++i)
        a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
}

// The modes written out byte by byte over OpenSSL's single-block AES: the
// output and the final feedback register of a message coded in one piece.
struct Reference {
    // out is the coded message and feedback is the register F after the last byte, which the
    // cipher's MAC enciphers once more.
    QByteArray out, feedback;
};

// E enciphers one block and F is the 16-byte register starting at the vector. In the byte modes
// each input byte is XORed with o = E(F)[0], and F shifts left one byte, taking in the ciphertext
// byte (CFB8), o (OFB8), or F's last byte XOR the ciphertext byte (CFS8). The block modes chain
// whole blocks and code any tail in a byte mode; ECBx leaves a tail as zeros.
Reference reference(M mode, bool encrypt, const QByteArray& key, QByteArray F, const QByteArray& in) {
    auto E = [&](const QByteArray& b) { return oracle::encryptBlock(key, b); };
    QByteArray out(in.size(), '\0');
    // Drops F's first byte and appends x, a one-byte shift of the register.
    auto shiftIn = [&](char x) { F = F.mid(1) + x; };
    auto byteModes = [&](M m, int from) {
        for (int k = from; k < in.size(); ++k) {
            const char o = E(F)[0];
            // c is always the ciphertext byte (the output when encrypting, the input when
            // decrypting), so the register advances the same way in both directions.
            const char x = in[k], y = static_cast<char>(x ^ o), c = encrypt ? y : x;
            shiftIn(m == M::cmCFB8 ? c : m == M::cmOFB8 ? o : static_cast<char>(F[15] ^ c));
            out[k] = y;
        }
    };
    // whole is the length rounded down to full blocks, e.g. 35 gives 32 with a 3-byte tail.
    const int whole = in.size() / 16 * 16;
    switch (mode) {
    case M::cmCBCx:
    case M::cmCTSx:
        for (int i = 0; i < whole; i += 16) {
            const QByteArray block = in.mid(i, 16);
            // CBC: C = E(P xor F) when encrypting and P = D(C) xor F when decrypting.
            const QByteArray C = encrypt ? E(xorWith(block, F)) : block;
            const QByteArray P = encrypt ? block : xorWith(oracle::decryptBlock(key, block), F);
            out.replace(i, 16, encrypt ? C : P);
            // CBCx carries the last cipher block forward, while CTSx XORs it into the running
            // register, so F accumulates every cipher block.
            F = mode == M::cmCBCx ? C : xorWith(F, C);
        }
        // The tail after the last full block is coded byte-wise from the current register, CFB8
        // for CBCx and CFS8 for CTSx; with 35 bytes, bytes 32 to 34 use the register left by the
        // second block.
        byteModes(mode == M::cmCBCx ? M::cmCFB8 : M::cmCFS8, whole);
        break;
    case M::cmCFB8:
    case M::cmOFB8:
    case M::cmCFS8:
        byteModes(mode, 0);
        break;
    case M::cmCFBx:
    case M::cmOFBx:
    case M::cmCFSx:
        for (int i = 0; i < in.size(); i += 16) {
            // OFBx replaces the register with its encryption and uses it as keystream; CFBx and
            // CFSx encipher it without replacing it, then overwrite or XOR its bytes with
            // ciphertext one by one, so a partial last block changes only its first bytes.
            if (mode == M::cmOFBx)
                F = E(F);
            const QByteArray O = mode == M::cmOFBx ? F : E(F);
            for (int j = 0; j < 16 && i + j < in.size(); ++j) {
                const char x = in[i + j], y = static_cast<char>(x ^ O[j]), c = encrypt ? y : x;
                if (mode == M::cmCFBx)
                    F[j] = c;
                else if (mode == M::cmCFSx)
                    F[j] = static_cast<char>(F[j] ^ c);
                out[i + j] = y;
            }
        }
        break;
    case M::cmECBx:
        for (int i = 0; i < whole; i += 16)
            out.replace(i, 16, encrypt ? E(in.mid(i, 16)) : oracle::decryptBlock(key, in.mid(i, 16)));
        break;
    }
    return {out, F};
}

// The modes whose cipher enters csPadded after a partial final block, as the state checks below
// expect; the other modes stay in csEncode after any length.
bool padsAfterTail(M mode) {
    return mode == M::cmCBCx || mode == M::cmCTSx;
}

// Output length always equals input length; one call codes the whole buffer and adds no padding
// bytes.
QByteArray code(TDECCipher& cipher, bool encrypt, const QByteArray& in) {
    QByteArray out(in.size(), '\0');
    if (encrypt)
        cipher.Encode(in.constData(), out.data(), static_cast<int>(in.size()));
    else
        cipher.Decode(in.constData(), out.data(), static_cast<int>(in.size()));
    return out;
}

// A message coded in several calls of the given lengths (the last takes the rest).
QByteArray codeInPieces(TDECCipher& cipher, bool encrypt, const QByteArray& in, const QList<int>& pieces) {
    QByteArray out;
    int offset = 0;
    for (int k = 0; offset < in.size(); ++k) {
        // Each piece is clamped to what is left, and the last listed length is replaced by the
        // rest: pieces {5, 11, 16, 3} on 53 bytes give calls of 5, 11, 16 and 21. A zero piece
        // makes an empty call.
        const int n = k + 1 < pieces.size() ? qMin<int>(pieces[k], in.size() - offset) : in.size() - offset;
        out += code(cipher, encrypt, in.mid(offset, n));
        offset += n;
    }
    return out;
}

// Reads the protected FUser buffer, FUserSize bytes long, so tests can see whether the key
// schedule has been wiped.
class ExposedRijndael : public TCipher_Rijndael {
public:
    QByteArray schedule() const { return QByteArray(reinterpret_cast<const char*>(FUser), FUserSize); }
};

struct StreamBufferGuard {
    // old is read by its member initialiser, which runs before the constructor body changes the
    // size, so the destructor restores the earlier value even if a test fails.
    int old = streamBufferSize();
    explicit StreamBufferGuard(int size) { setStreamBufferSize(size); }
    ~StreamBufferGuard() { setStreamBufferSize(old); }
};

} // namespace

// Standard AES known answers in ECBx: the round count follows the key length (10, 12 or 14), and
// Done is called between encoding and decoding to end the first message.
TEST(Rijndael, StandardKnownAnswers) {
    const struct {
        const char *key, *plain, *cipher;
        int rounds;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32", 10},
    };
    for (const auto& c : cases) {
        TCipher_Rijndael cipher;
        cipher.SetMode(M::cmECBx);
        cipher.Init(oracle::hex(c.key), {});
        EXPECT_EQ(cipher.Rounds(), c.rounds);
        EXPECT_EQ(cipher.EncodeBinary(oracle::hex(c.plain)), oracle::hex(c.cipher)) << c.key;
        cipher.Done();
        EXPECT_EQ(cipher.DecodeBinary(oracle::hex(c.cipher)), oracle::hex(c.plain)) << c.key;
    }
}

// Any key up to 32 bytes is accepted and zero-padded: 0 to 16 bytes take 10 rounds, 17 to 24 take
// 12, and 25 to 32 take 14, e.g. a 17-byte key codes like a 24-byte key ending in seven zeros.
TEST(Rijndael, EveryKeyLengthMatchesOpenSSLWithZeroPaddedKey) {
    const struct {
        int keyLength, rounds;
    } cases[] = {{0, 10},  {1, 10},  {15, 10}, {16, 10}, {17, 12},
                 {23, 12}, {24, 12}, {25, 14}, {31, 14}, {32, 14}};
    const QByteArray plain = oracle::pattern(16 * 5, 77);
    for (const auto& c : cases) {
        const QByteArray key = oracle::pattern(c.keyLength, c.keyLength + 1);
        TCipher_Rijndael cipher;
        cipher.SetMode(M::cmECBx);
        cipher.Init(key, {});
        EXPECT_EQ(cipher.Rounds(), c.rounds) << c.keyLength;
        const QByteArray coded = cipher.EncodeBinary(plain);
        EXPECT_EQ(coded, oracle::aes(oracle::Mode::Ecb, true, oracle::zeroPaddedKey(key), {}, plain))
            << c.keyLength;
        cipher.Done();
        EXPECT_EQ(cipher.DecodeBinary(coded), plain) << c.keyLength;
    }
}

TEST(CipherModes, MatchOpenSSLWhereAModeExists) {
    const struct {
        M mode;
        oracle::Mode evp;
        int length;
    } cases[] = {
        {M::cmCBCx, oracle::Mode::Cbc, 64},    {M::cmCFB8, oracle::Mode::Cfb8, 37},
        {M::cmCFBx, oracle::Mode::Cfb128, 53}, {M::cmOFBx, oracle::Mode::Ofb, 45},
        {M::cmECBx, oracle::Mode::Ecb, 48},    {M::cmCFBx, oracle::Mode::Cfb128, 5},
    };
    // Each case runs with 16-, 24- and 32-byte keys; the second CFBx entry codes 5 bytes, less
    // than one block.
    for (const int keySize : {16, 24, 32}) {
        const QByteArray key = oracle::pattern(keySize, 11), iv = oracle::pattern(16, 12);
        for (const auto& c : cases) {
            const QByteArray plain = oracle::pattern(c.length, c.length);
            // With a vector given, and without one: then the vector is E(16 x filler).
            const QByteArray vectors[][2] = {{iv, iv},
                                             {{}, oracle::encryptBlock(key, QByteArray(16, '\xA5'))}};
            for (const auto& v : vectors) {
                // ECB takes no vector, so OpenSSL gets none; for the other modes v[1] is the
                // vector the cipher must use, either the given one or the one derived from the
                // filler 0xA5 passed as Init's third argument.
                const QByteArray evpIv = c.evp == oracle::Mode::Ecb ? QByteArray() : v[1];
                const QByteArray expected = oracle::aes(c.evp, true, key, evpIv, plain);
                TCipher_Rijndael cipher;
                cipher.SetMode(c.mode);
                cipher.Init(key, v[0], 0xA5);
                EXPECT_EQ(cipher.EncodeBinary(plain), expected) << name(c.mode) << " key " << keySize;
                cipher.Done();
                EXPECT_EQ(cipher.DecodeBinary(expected), plain) << name(c.mode) << " key " << keySize;
            }
        }
    }
}

// Checks CBCx piecewise against OpenSSL: full blocks by CBC and the tail by CFB8 whose vector is
// the last cipher block, or F0 when there is none. Without a vector or filler, Init starts the
// register at E of sixteen 0xFF bytes.
TEST(CipherModes, CBCxTailIsCFB8FromTheLastCipherBlock) {
    const QByteArray key = oracle::pattern(32, 1);
    const QByteArray F0 = oracle::encryptBlock(key, QByteArray(16, '\xFF'));
    for (const int length : {35, 5, 16, 31, 1}) {
        const QByteArray plain = oracle::pattern(length, length);
        const int whole = length / 16 * 16, tail = length - whole;
        const QByteArray head = oracle::aes(oracle::Mode::Cbc, true, key, F0, plain.left(whole));
        const QByteArray lastBlock = whole ? head.right(16) : F0;
        const QByteArray tailCipher = oracle::aes(oracle::Mode::Cfb8, true, key, lastBlock, plain.mid(whole));
        // The MAC enciphers the register: the last 16 - r bytes of the last cipher block, then the r tail
        // bytes.
        const QByteArray mac = oracle::encryptBlock(key, lastBlock.right(16 - tail) + tailCipher);

        TCipher_Rijndael cipher;
        cipher.SetMode(M::cmCBCx);
        cipher.Init(key, {});
        EXPECT_EQ(cipher.EncodeBinary(plain), head + tailCipher) << length;
        // A tail leaves csPadded; an exact multiple of 16 leaves csEncode, so more data could
        // follow.
        EXPECT_EQ(cipher.State(), tail ? TCipherState::csPadded : TCipherState::csEncode) << length;
        EXPECT_EQ(cipher.CalcMAC(), mac) << length;
        // CalcMAC has ended the message in csDone, from which decoding may start a new message at
        // the initial register without Done.
        EXPECT_EQ(cipher.DecodeBinary(head + tailCipher), plain) << length;
        EXPECT_EQ(cipher.CalcMAC(), mac) << "deciphering ends in the same register, " << length;
    }
}

// For every mode and lengths around block edges, including 0, the output, the csPadded or csEncode
// state, and the MAC as E(final register) must match reference. ECBx has no MAC and skips tailed
// lengths, and it needs Done before decoding because no CalcMAC ended its message.
TEST(CipherModes, EveryModeMatchesTheByteWiseFormulas) {
    const QByteArray key = oracle::pattern(24, 4), iv = oracle::pattern(16, 5);
    for (const M mode : kAllModes) {
        for (const int length : {0, 1, 15, 16, 17, 32, 35, 48, 70}) {
            if (mode == M::cmECBx && length % 16)
                continue;
            const QByteArray plain = oracle::pattern(length, 100 + length);
            const Reference enc = reference(mode, true, key, iv, plain);
            TCipher_Rijndael cipher;
            cipher.SetMode(mode);
            cipher.Init(key, iv);
            EXPECT_EQ(cipher.EncodeBinary(plain), enc.out) << name(mode) << " " << length;
            const bool padded = padsAfterTail(mode) && length % 16 != 0;
            EXPECT_EQ(cipher.State(), padded ? TCipherState::csPadded : TCipherState::csEncode) << name(mode);
            if (mode != M::cmECBx) {
                EXPECT_EQ(cipher.CalcMAC(), oracle::encryptBlock(key, enc.feedback))
                    << name(mode) << " " << length;
            } else {
                cipher.Done();
            }

            const Reference dec = reference(mode, false, key, iv, enc.out);
            // Stops the test if the formulas do not invert, because the cipher's decoding would
            // then have no valid reference.
            ASSERT_EQ(dec.out, plain) << "the formulas invert, " << name(mode);
            EXPECT_EQ(cipher.DecodeBinary(enc.out), plain) << name(mode) << " " << length;
            if (mode != M::cmECBx) {
                EXPECT_EQ(cipher.CalcMAC(), oracle::encryptBlock(key, dec.feedback))
                    << name(mode) << " " << length;
            }
        }
    }
}

// A message coded over several calls must give the same bytes and MAC as one call. Block modes
// split only at multiples of 16, since a partial piece would pad the message and refuse the rest.
TEST(CipherModes, SplitCallsGiveTheSameBytes) {
    const QByteArray key = oracle::pattern(16, 8);
    const QByteArray plain = oracle::pattern(53, 9);
    // Block modes may split on block boundaries only; the others anywhere.
    const QList<QList<int>> anySplits = {{1, 1, 1, 1, 1, 1, 1}, {5, 11, 16, 3}, {16, 16}, {17, 20},
                                         {15, 2, 30},           {0, 53}};
    const QList<QList<int>> blockSplits = {{16, 16}, {32}, {16, 0, 16, 16}};
    for (const M mode : kAllModes) {
        const bool blockMode = mode == M::cmCBCx || mode == M::cmCTSx || mode == M::cmECBx;
        // ECBx codes the first 48 bytes so every split falls on whole blocks.
        const QByteArray message = mode == M::cmECBx ? plain.left(48) : plain;
        TCipher_Rijndael whole;
        whole.SetMode(mode);
        whole.Init(key, {});
        const QByteArray expected = whole.EncodeBinary(message);
        // CalcMAC raises in ECBx, so its expected MAC stays empty and is never compared.
        const QByteArray mac = mode == M::cmECBx ? QByteArray() : whole.CalcMAC();
        for (const QList<int>& pieces : blockMode ? blockSplits : anySplits) {
            TCipher_Rijndael cipher;
            cipher.SetMode(mode);
            cipher.Init(key, {});
            EXPECT_EQ(codeInPieces(cipher, true, message, pieces), expected)
                << name(mode) << " pieces " << pieces[0];
            if (mode != M::cmECBx) {
                EXPECT_EQ(cipher.CalcMAC(), mac) << name(mode);
            }
            cipher.Done();
            EXPECT_EQ(codeInPieces(cipher, false, expected, pieces), message)
                << name(mode) << " pieces " << pieces[0];
        }
    }
}

// Coding with the same pointer as input and output must equal coding into a separate buffer, so no
// mode may read an input byte after overwriting it; the 67-byte message also puts a tail through
// this path.
TEST(CipherModes, InPlaceCodingEqualsSeparateBuffers) {
    const QByteArray key = oracle::pattern(32, 21);
    for (const M mode : kAllModes) {
        const QByteArray plain = oracle::pattern(mode == M::cmECBx ? 64 : 67, 22);
        TCipher_Rijndael cipher;
        cipher.SetMode(mode);
        cipher.Init(key, {});
        const QByteArray coded = cipher.EncodeBinary(plain);
        cipher.Done();
        QByteArray buffer = plain;
        cipher.Encode(buffer.constData(), buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_EQ(buffer, coded) << name(mode);
        cipher.Done();
        cipher.Decode(buffer.constData(), buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_EQ(buffer, plain) << name(mode);
    }
}

// A key over 32 bytes or a vector over 16 bytes raises, the key checked first, so 33 with 17
// reports the key. A failed re-Init after a good one returns to csNew with all 480 schedule bytes
// zero, and coding is refused.
TEST(CipherState, InitRejectsOversizedKeyAndVector) {
    const struct {
        int keySize, ivSize;
        const char* message;
    } cases[] = {
        {33, 0, "Keymaterial is too large for use (Security Issue)"},
        {16, 17, "Initvector is too large for use (Security Issue)"},
        {33, 17, "Keymaterial is too large for use (Security Issue)"},
        {32, 16, "no exception"},
    };
    for (const auto& c : cases) {
        ExposedRijndael cipher;
        cipher.Init(oracle::pattern(16, 1), {});
        EXPECT_EQ(
            raisedMessage([&] { cipher.Init(oracle::pattern(c.keySize, 2), oracle::pattern(c.ivSize, 3)); }),
            c.message);
        // The expected message doubles as the flag for the one case that must pass.
        const bool failed = QByteArray(c.message) != "no exception";
        EXPECT_EQ(cipher.State(), failed ? TCipherState::csNew : TCipherState::csInitialized) << c.message;
        if (failed) {
            EXPECT_EQ(cipher.schedule(), QByteArray(480, '\0')) << "a failed Init leaves everything wiped";
            EXPECT_EQ(raisedMessage([&] { cipher.EncodeBinary("x"); }),
                      "Cipher is not in valid state for this action");
        }
    }
}

TEST(CipherState, ProtectWipesTheKeySchedule) {
    ExposedRijndael cipher;
    // The context reports 480 bytes of user storage, the size compared when checking that the
    // schedule is wiped.
    EXPECT_EQ(cipher.Context().UserSize, 480);
    cipher.Init(oracle::pattern(32, 1), {});
    EXPECT_NE(cipher.schedule(), QByteArray(480, '\0'));
    cipher.Protect();
    EXPECT_EQ(cipher.State(), TCipherState::csNew);
    EXPECT_EQ(cipher.schedule(), QByteArray(480, '\0'));
}

// Walks the state rules: nothing codes or gives a MAC before Init, and Done without a key leaves
// the cipher unusable. A partial tail pads and refuses more data in either direction, and CalcMAC
// moves to csDone and can be repeated. After Done, an encoded message cannot be followed by
// decoding without another Done.
TEST(CipherState, CodingIsRefusedOutsideItsStates) {
    const QByteArray key = oracle::pattern(32, 1);
    TCipher_Rijndael cipher;
    cipher.SetMode(M::cmCBCx);
    EXPECT_EQ(raisedMessage([&] { cipher.EncodeBinary("x"); }),
              "Cipher is not in valid state for this action");
    EXPECT_EQ(raisedMessage([&] { cipher.CalcMAC(); }), "Cipher is not in valid state for this action");
    cipher.Done();
    EXPECT_EQ(raisedMessage([&] { cipher.DecodeBinary("x"); }),
              "Cipher is not in valid state for this action")
        << "Done without a key must not open the cipher";

    cipher.Init(key, {});
    const QByteArray plain = oracle::pattern(35, 2);
    const QByteArray first = cipher.EncodeBinary(plain);
    EXPECT_EQ(cipher.State(), TCipherState::csPadded);
    EXPECT_EQ(raisedMessage([&] { cipher.EncodeBinary("more"); }),
              "Cipher has already been padded, cannot process message");
    EXPECT_EQ(raisedMessage([&] { cipher.DecodeBinary("more"); }),
              "Cipher has already been padded, cannot process message");
    const QByteArray mac = cipher.CalcMAC();
    EXPECT_EQ(cipher.State(), TCipherState::csDone);
    EXPECT_EQ(cipher.CalcMAC(), mac) << "a second CalcMAC returns the same code";
    EXPECT_EQ(cipher.EncodeBinary(plain), first) << "after the MAC a new message starts from the vector";

    cipher.Done();
    cipher.EncodeBinary(plain.left(16));
    EXPECT_EQ(raisedMessage([&] { cipher.DecodeBinary(first.left(16)); }),
              "Cipher is not in valid state for this action");
}

// ECBx rejects a length that is not a multiple of 16 yet still moves to csPadded; a MAC request in
// this mode raises and ends in csDone.
TEST(CipherState, ElectronicCodebookTailAndMAC) {
    TCipher_Rijndael cipher;
    cipher.SetMode(M::cmECBx);
    cipher.Init(oracle::pattern(16, 1), {});
    EXPECT_EQ(raisedMessage([&] { cipher.EncodeBinary(oracle::pattern(20, 2)); }),
              "Message length for cmECBx must be a multiple of 16 bytes");
    EXPECT_EQ(cipher.State(), TCipherState::csPadded);
    EXPECT_EQ(raisedMessage([&] { cipher.CalcMAC(); }), "Invalid Cipher mode to compute MAC");
    EXPECT_EQ(cipher.State(), TCipherState::csDone);
}

TEST(CipherState, MACOfAnEmptyMessageAndModeChanges) {
    const QByteArray key = oracle::pattern(32, 6);
    // Without a vector the register starts as E(sixteen filler bytes), and the MAC of an empty
    // message enciphers it again, E(E(filler x16)), shown for three fillers through Init's
    // pointer-and-length form.
    for (const quint8 filler : {quint8(0x00), quint8(0xFF), quint8(0x3C)}) {
        TCipher_Rijndael cipher;
        cipher.Init(key.constData(), 32, nullptr, 0, filler);
        EXPECT_EQ(
            cipher.CalcMAC(),
            oracle::encryptBlock(key, oracle::encryptBlock(key, QByteArray(16, static_cast<char>(filler)))));
    }

    TCipher_Rijndael cipher;
    cipher.SetMode(M::cmCFBx);
    cipher.Init(key, {});
    const QByteArray plain = oracle::pattern(10, 1);
    const QByteArray first = cipher.EncodeBinary(plain);
    // SetMode with the current mode keeps the open message, while a different mode ends it in
    // csDone; switching back then codes from the initial register again, reproducing first.
    cipher.SetMode(M::cmCFBx);
    EXPECT_EQ(cipher.State(), TCipherState::csEncode) << "setting the same mode changes nothing";
    cipher.SetMode(M::cmOFBx);
    EXPECT_EQ(cipher.State(), TCipherState::csDone) << "a new mode ends the open message";
    cipher.SetMode(M::cmCFBx);
    EXPECT_EQ(cipher.EncodeBinary(plain), first);
}

// ValidCipher(nullptr) falls back to the registered default class and raises when none is set; the
// default here yields a cipher whose context reports a 32-byte key. The default is cleared at the
// end so later tests see no registration.
TEST(CipherState, DefaultClass) {
    SetDefaultCipherClass(nullptr);
    EXPECT_EQ(raisedMessage([] { ValidCipher(nullptr); }), "No default cipher has been registered");
    SetDefaultCipherClass(&TCipher_Rijndael::Make);
    EXPECT_EQ(ValidCipher(nullptr)()->Context().KeySize, 32);
    SetDefaultCipherClass(nullptr);
}

// Encodes from a QBuffer positioned at byte 5 with size -1, which reads to the end, and must match
// a one-call encoding of bytes 5 to 76.
TEST(CipherStreams, StreamsAndFilesCodeLikeOneCall) {
    StreamBufferGuard guard(20); // rounded up to 32
    const QByteArray key = oracle::pattern(32, 3);
    QByteArray plain = oracle::pattern(77, 4);
    TCipher_Rijndael reference;
    reference.SetMode(M::cmCBCx);
    reference.Init(key, {});
    const QByteArray expected = reference.EncodeBinary(plain.mid(5));

    TCipher_Rijndael cipher;
    cipher.SetMode(M::cmCBCx);
    cipher.Init(key, {});
    QBuffer source(&plain);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.seek(5));
    QByteArray coded;
    QBuffer dest(&coded);
    ASSERT_TRUE(dest.open(QIODevice::WriteOnly));
    cryptotest::RecordingProgress progress;
    cipher.EncodeStream(source, dest, -1, &progress);
    EXPECT_EQ(coded, expected);
    // 72 bytes from offset 5 in 32-byte chunks: position 5 before any chunk, then 37, 69, and 77
    // after the last 8 bytes; start 5 and end 77 are repeated in each call.
    const QList<cryptotest::ProgressCall> calls = {{5, 77, 5}, {5, 77, 37}, {5, 77, 69}, {5, 77, 77}};
    EXPECT_EQ(progress.calls, calls);
    cipher.Done();

    mbtest::TempDir tmp;
    const QString in = tmp.filePath(QStringLiteral("in.bin")), out = tmp.filePath(QStringLiteral("out.bin")),
                  back = tmp.filePath(QStringLiteral("back.bin"));
    ASSERT_TRUE(mbtest::writeFile(in, plain.mid(5)));
    // The output file is pre-filled with 500 bytes, more than the result, so an exact match shows
    // it was replaced, not partly overwritten.
    ASSERT_TRUE(mbtest::writeFile(out, QByteArray(500, 'z')));
    cipher.EncodeFile(in, out);
    EXPECT_EQ(mbtest::readFile(out), expected) << "the destination is replaced";
    cipher.Done();
    cipher.DecodeFile(out, back);
    EXPECT_EQ(mbtest::readFile(back), plain.mid(5));
    cipher.Done();
    // A missing input file raises std::runtime_error.
    EXPECT_THROW(cipher.EncodeFile(tmp.filePath(QStringLiteral("missing")), out), std::runtime_error);
}

// With a format, EncodeBinary and CalcMAC return the formatted form (hex here) and DecodeBinary
// accepts it. The second EncodeBinary follows CalcMAC, so it restarts from the vector and matches
// raw.
TEST(CipherStreams, BinaryFormsUseTheFormat) {
    const QByteArray key = oracle::pattern(16, 3), plain = oracle::pattern(40, 4);
    cryptotest::HexFormat hexFormat;
    TCipher_Rijndael cipher;
    cipher.SetMode(M::cmCFB8);
    cipher.Init(key, {});
    const QByteArray raw = cipher.EncodeBinary(plain);
    const QByteArray mac = cipher.CalcMAC();
    EXPECT_EQ(cipher.EncodeBinary(plain, &hexFormat), raw.toHex());
    EXPECT_EQ(cipher.CalcMAC(&hexFormat), mac.toHex());
    EXPECT_EQ(cipher.DecodeBinary(raw.toHex(), &hexFormat), plain);
}
