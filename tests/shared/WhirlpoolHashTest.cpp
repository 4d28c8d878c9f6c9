/*
 * Tests the Whirlpool hash and the TDECHash helpers built on it. It checks that each entry point
 * (binary, buffer, stream, file and the Init/Calc/Done object) gives the same digest, that
 * piecewise feeding matches one shot, how many blocks the padding needs, how the 256-bit bit
 * counter carries, the padding byte, stream chunking with progress reports, the default hash
 * class, and the KDFx, MGFx, KDF2 and MGF1 derivations. CountingWhirlpool keeps static counters
 * shared by all its objects, so each test calls reset() before measuring. BufferSizeGuard changes
 * the global stream buffer size and restores it afterwards.
 */
#include "AesOracle.h"
#include "CryptoTestUtil.h"
#include "shared/crypto/DECStream.h"
#include "shared/crypto/THash_Whirlpool.h"
#include "support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace mb;
using cryptotest::raisedMessage;

namespace {

// A factory pointer serves as the hash class; passing nullptr instead selects the registered
// default class.
const TDECHashClass kWhirlpool = &THash_Whirlpool::Make;

QByteArray whirlpool(const QByteArray& data) {
    return TDECHash::CalcBinary(kWhirlpool, data);
}

// Big-endian four bytes, e.g. 0x01020304 → 01 02 03 04; used to rebuild the KDFx and KDF2 inputs.
QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(v >> (24 - 8 * i));
    return b;
}

// Counts block functions and message starts of every object of the class.
class CountingWhirlpool : public THash_Whirlpool {
public:
    // Static, so the counts include objects that the TDECHash helpers create through Make.
    static inline int blocks = 0;
    static inline int inits = 0;
    static std::unique_ptr<TDECHash> Make() { return std::make_unique<CountingWhirlpool>(); }
    static void reset() { blocks = inits = 0; }

    // Presets the bit counter, least significant word first.
    void setCount(const std::array<quint32, 8>& count) { FCount = count; }
    const std::array<quint32, 8>& count() const { return FCount; }

protected:
    // Counts each compressed 64-byte block and then delegates, so the digest is unchanged.
    void ProcessBlock(const quint8* block) override {
        ++blocks;
        THash_Whirlpool::ProcessBlock(block);
    }
    void InitDigest() override {
        ++inits;
        THash_Whirlpool::InitDigest();
    }
};

// The old size is read in the member initializer, which runs before the constructor body sets the
// new size.
struct BufferSizeGuard {
    int old = hashStreamBufferSize();
    explicit BufferSizeGuard(int size) { setHashStreamBufferSize(size); }
    ~BufferSizeGuard() { setHashStreamBufferSize(old); }
};

} // namespace

TEST(WhirlpoolHash, PublishedVectorsThroughEveryEntryPoint) {
    const struct {
        QByteArray message;
        const char* digest;
    } cases[] = {
        {"", "b3e1ab6eaf640a34f784593f2074416accd3b8e62c620175fca0997b1ba2347339aa0d79e754c308209ea36811dfa40"
             "c1c32f1a2b9004"
             "725d987d3635165d3c8"},
        {"The quick brown fox jumps over the lazy dog",
         "4f8f5cb531e3d49a61cf417cd133792ccfa501fd8da53ee368fed20e5fe0248c3a0b64f98a6533cee1da614c3a8ddec791f"
         "f05fee6d971d"
         "57c1348320f4eb42d"},
    };
    mbtest::TempDir tmp;
    for (const auto& c : cases) {
        const QByteArray expected = oracle::hex(c.digest);
        EXPECT_EQ(whirlpool(c.message), expected) << c.message.constData();
        EXPECT_EQ(TDECHash::CalcBuffer(kWhirlpool, c.message.constData(), c.message.size()), expected);

        QByteArray data = c.message;
        QBuffer stream(&data);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        // A size of -1 hashes the whole stream from its start.
        EXPECT_EQ(TDECHash::CalcStream(kWhirlpool, stream, -1), expected);

        const QString file = tmp.filePath(QStringLiteral("m.bin"));
        ASSERT_TRUE(mbtest::writeFile(file, c.message));
        EXPECT_EQ(TDECHash::CalcFile(kWhirlpool, file), expected);

        THash_Whirlpool hash;
        hash.Init();
        hash.Calc(c.message.constData(), c.message.size());
        hash.Done();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(hash.Digest()), hash.DigestSize()), expected);
        cryptotest::HexFormat hexFormat;
        // With the hex format, DigestStr returns the same lowercase hex text as the expected
        // digest.
        EXPECT_EQ(hash.DigestStr(&hexFormat), QByteArray(c.digest));
    }
}

TEST(WhirlpoolHash, PiecewiseFeedingMatchesOneShot) {
    const QByteArray message = oracle::pattern(517, 3);
    const QByteArray expected = whirlpool(message);
    const QList<QList<int>> splits = {
        {1}, {63, 1}, {64}, {65}, {31, 33}, {7}, {100, 200}, {0, 5, 0, 128}, {64, 64, 1}, {300, 1},
    };
    for (const QList<int>& pieces : splits) {
        THash_Whirlpool hash;
        hash.Init();
        int offset = 0, k = 0;
        while (offset < message.size()) {
            // The pieces repeat cyclically and the last one is clipped to what is left;
            // zero-length pieces are included to test empty Calc calls.
            const int n = qMin<int>(pieces[k++ % pieces.size()], message.size() - offset);
            hash.Calc(message.constData() + offset, n);
            offset += n;
        }
        hash.Done();
        EXPECT_EQ(hash.DigestStr(), expected) << "pieces starting " << pieces.first();
    }
}

// Padding adds one byte and needs 32 bytes for the 256-bit length in the last block, so a message
// fits in its final block only if length mod 64 < 32. For example, 31 → 1 block, 32 → 2, and 96
// (mod 64 = 32) → 3.
TEST(WhirlpoolHash, BitCountFitsAfterPaddingOrTakesAnotherBlock) {
    const struct {
        int length;
        int blocks;
    } cases[] = {{0, 1}, {31, 1}, {32, 2}, {33, 2}, {63, 2}, {64, 2}, {95, 2}, {96, 3}, {128, 3}};
    for (const auto& c : cases) {
        CountingWhirlpool::reset();
        TDECHash::CalcBinary(&CountingWhirlpool::Make, QByteArray(c.length, 'x'));
        EXPECT_EQ(CountingWhirlpool::blocks, c.blocks) << c.length << " bytes";
    }
}

TEST(WhirlpoolHash, CalcOutsideInitAndDoneFails) {
    THash_Whirlpool hash;
    const char byte = 'a';
    EXPECT_EQ(raisedMessage([&] { hash.Calc(&byte, 1); }), "Hash must be initialized");
    // Calc with zero bytes before Init does not raise; only a call that carries data is rejected.
    EXPECT_EQ(raisedMessage([&] { hash.Calc(&byte, 0); }), "no exception");
    hash.Init();
    hash.Calc(&byte, 1);
    hash.Done();
    const QByteArray digest = hash.DigestStr();
    EXPECT_EQ(raisedMessage([&] { hash.Calc(&byte, 1); }), "Hash must be initialized");
    EXPECT_EQ(hash.DigestStr(), digest) << "the digest stays readable after Done";
    EXPECT_EQ(digest, whirlpool("a"));
    hash.Init();
    hash.Calc(&byte, 1);
    hash.Done();
    // Init starts a new message, so the same input gives the same digest again.
    EXPECT_EQ(hash.DigestStr(), digest) << "Init starts a new message";
}

TEST(WhirlpoolHash, BitCounterCarriesAndOverflows) {
    const quint32 max = 0xFFFFFFFFu;
    CountingWhirlpool hash;
    hash.Init();
    // Two bytes add 16 bits: 0xFFFFFFF8 + 16 = 2^32 + 8, so word 0 becomes 8 and 1 carries into
    // word 1.
    hash.setCount({0xFFFFFFF8u, 0, 0, 0, 0, 0, 0, 0});
    hash.Calc("ab", 2);
    EXPECT_EQ(hash.count()[0], 8u);
    EXPECT_EQ(hash.count()[1], 1u);

    // 2^256 - 9 bits: one more byte reaches the largest count, a second one overflows.
    hash.Init();
    // 0xFFFFFFF7 + 8 fills word 0, which makes every word 0xFFFFFFFF; the next byte cannot be
    // counted and raises.
    hash.setCount({max - 8, max, max, max, max, max, max, max});
    EXPECT_EQ(raisedMessage([&] { hash.Calc("a", 1); }), "no exception");
    EXPECT_EQ(hash.count()[0], max);
    EXPECT_EQ(raisedMessage([&] { hash.Calc("a", 1); }), "Hash function have to many bits processed");
}

TEST(WhirlpoolHash, PaddingByte) {
    THash_Whirlpool hash;
    // The padding byte is 0 before the first Init; Init then selects 0x80, and a value set
    // explicitly is kept and changes the digest.
    EXPECT_EQ(hash.PaddingByte(), 0);
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    EXPECT_EQ(hash.PaddingByte(), 0x80) << "the default is kept once chosen";
    EXPECT_EQ(hash.DigestStr(), whirlpool("abc"));

    hash.SetPaddingByte(0x01);
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    EXPECT_NE(hash.DigestStr(), whirlpool("abc"));
    EXPECT_EQ(hash.PaddingByte(), 0x01);
}

TEST(WhirlpoolHash, StreamChunksProgressAndShortStreams) {
    QByteArray data = oracle::pattern(300, 9);
    // Chunks are 128 bytes, so progress goes 10, 138, 266 and then reaches the end at 290.
    BufferSizeGuard guard(100); // rounded up to 128, a multiple of the block size
    QBuffer stream(&data);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));

    // A size counts from the current position.
    cryptotest::RecordingProgress progress;
    ASSERT_TRUE(stream.seek(10));
    EXPECT_EQ(TDECHash::CalcStream(kWhirlpool, stream, 280, nullptr, &progress),
              whirlpool(data.mid(10, 280)));
    const QList<cryptotest::ProgressCall> expected = {
        {10, 290, 10}, {10, 290, 138}, {10, 290, 266}, {10, 290, 290}};
    EXPECT_EQ(progress.calls, expected);

    // A negative size hashes the whole stream from its start.
    ASSERT_TRUE(stream.seek(200));
    EXPECT_EQ(TDECHash::CalcStream(kWhirlpool, stream, -1), whirlpool(data));

    // A stream that ends early fails, and the progress still reaches the end.
    cryptotest::RecordingProgress shortProgress;
    ASSERT_TRUE(stream.seek(250));
    // Starting at 250 and asking for 100 bytes gives an end of 350, but the data ends at 300, so
    // the read runs out; progress still reports 350 as the last position.
    EXPECT_THROW(TDECHash::CalcStream(kWhirlpool, stream, 100, nullptr, &shortProgress), std::runtime_error);
    ASSERT_FALSE(shortProgress.calls.isEmpty());
    EXPECT_EQ(shortProgress.calls.last(), (cryptotest::ProgressCall{250, 350, 350}));

    mbtest::TempDir tmp;
    EXPECT_THROW(TDECHash::CalcFile(kWhirlpool, tmp.filePath(QStringLiteral("missing"))), std::runtime_error);
}

TEST(WhirlpoolHash, DefaultClass) {
    // Clearing the default makes nullptr classes fail; it is cleared again at the end so that
    // other tests start from the same state.
    SetDefaultHashClass(nullptr);
    EXPECT_EQ(raisedMessage([] { TDECHash::CalcBinary(nullptr, "x"); }), "No default hash are registered");
    EXPECT_EQ(raisedMessage([] { ValidHash(nullptr); }), "No default hash are registered");
    SetDefaultHashClass(kWhirlpool);
    EXPECT_EQ(TDECHash::CalcBinary(nullptr, "x"), whirlpool("x"));
    EXPECT_EQ(TDECHash::KDFx(nullptr, "pw", "seed", 8, nullptr, 1),
              TDECHash::KDFx(kWhirlpool, "pw", "seed", 8, nullptr, 1));
    SetDefaultHashClass(nullptr);
}

// The same key that StoredPasswordTest expects, computed here from inline UTF-16LE phrase bytes
// and the 00..0F seed.
TEST(KeyDerivation, KDFxKnownAnswer) {
    const QString phrase = QStringLiteral("{A7E2B093-D8F4-4C6A-9B31-E05D7C2A8F16}");
    QByteArray data;
    for (const QChar ch : phrase)
        data.append(static_cast<char>(ch.unicode() & 0xFF)).append(static_cast<char>(ch.unicode() >> 8));
    QByteArray seed;
    for (int i = 0; i < 16; ++i)
        seed.append(static_cast<char>(i));
    EXPECT_EQ(TDECHash::KDFx(kWhirlpool, data, seed, 32, nullptr, 1),
              oracle::hex("c76eb080dd0d374062eef3e60d439f4a1579ac5b2004dd8c1b5e92bf580f51d3"));
}

TEST(KeyDerivation, KDFxFoldsOneDigestPerByte) {
    // Byte i folds the digest of: BE32(i), the bytes so far, BE32(Index), BE32(seed size), seed, BE32(data
    // size), data.
    const struct {
        QByteArray data, seed;
        quint32 index;
        int size;
    } cases[] = {
        {"abc", "", 7, 5}, {"", "s", 0x01020304, 3}, {oracle::pattern(70, 1), oracle::pattern(9, 2), 1, 4}};
    for (const auto& c : cases) {
        QByteArray expected;
        for (int i = 0; i < c.size; ++i) {
            const QByteArray digest = whirlpool(be32(i) + expected + be32(c.index) + be32(c.seed.size()) +
                                                c.seed + be32(c.data.size()) + c.data);
            // XORs all digest bytes together into the single output byte.
            char folded = 0;
            for (const char b : digest)
                folded ^= b;
            expected.append(folded);
        }
        CountingWhirlpool::reset();
        EXPECT_EQ(TDECHash::KDFx(&CountingWhirlpool::Make, c.data, c.seed, c.size, nullptr, c.index),
                  expected);
        // Each output byte needs its own digest, so Init runs once per output byte.
        EXPECT_EQ(CountingWhirlpool::inits, c.size) << "one digest per output byte";
    }
}

TEST(KeyDerivation, KDFxPropertiesAndMGFx) {
    const QByteArray data = "pass phrase", seed = oracle::pattern(16, 5);
    CountingWhirlpool::reset();
    EXPECT_TRUE(TDECHash::KDFx(&CountingWhirlpool::Make, data, seed, 0, nullptr, 1).isEmpty());
    EXPECT_EQ(CountingWhirlpool::inits, 0) << "no digest for an empty mask";

    const QByteArray full = TDECHash::KDFx(kWhirlpool, data, seed, 32, nullptr, 1);
    ASSERT_EQ(full.size(), 32);
    // Byte i depends only on the bytes before it, so a shorter output is a prefix of a longer one.
    EXPECT_EQ(full.left(16), TDECHash::KDFx(kWhirlpool, data, seed, 16, nullptr, 1));
    EXPECT_NE(full, TDECHash::KDFx(kWhirlpool, data, seed, 32, nullptr, 2));
    EXPECT_NE(full, TDECHash::KDFx(kWhirlpool, data, seed.left(15), 32, nullptr, 1));

    // MGFx behaves as KDFx with an empty seed.
    EXPECT_EQ(TDECHash::MGFx(kWhirlpool, data, 20, nullptr, 3),
              TDECHash::KDFx(kWhirlpool, data, {}, 20, nullptr, 3));
    cryptotest::HexFormat hexFormat;
    EXPECT_EQ(TDECHash::KDFx(kWhirlpool, data, seed, 32, &hexFormat, 1), full.toHex());
}

TEST(KeyDerivation, KDF2AndMGF1) {
    const QByteArray data = "shared secret", seed = "other info";
    CountingWhirlpool::reset();
    const QByteArray mask = TDECHash::KDF2(&CountingWhirlpool::Make, data, seed, 100);
    // 100 bytes need two 64-byte digests, with counters 0 and 1; the concatenation is cut to 100
    // bytes.
    EXPECT_EQ(CountingWhirlpool::inits, 2);
    EXPECT_EQ(mask, (whirlpool(data + be32(0) + seed) + whirlpool(data + be32(1) + seed)).left(100));
    EXPECT_EQ(TDECHash::KDF2(kWhirlpool, data, seed, 64), whirlpool(data + be32(0) + seed));
    EXPECT_TRUE(TDECHash::KDF2(kWhirlpool, data, seed, 0).isEmpty());
    // MGF1 behaves as KDF2 with no seed, and its first 64 bytes are the digest for counter 0.
    EXPECT_EQ(TDECHash::MGF1(kWhirlpool, data, 70), TDECHash::KDF2(kWhirlpool, data, {}, 70));
    EXPECT_EQ(TDECHash::MGF1(kWhirlpool, data, 70).left(64), whirlpool(data + be32(0)));
}
