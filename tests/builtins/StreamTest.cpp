// Streams: texts carrying bytes in pairs, seeking, copying, files and their
// sharing modes.
#include "BuiltinCall.h"
#include "ScriptClasses.h"

#include "engine/modules/core/TFileStream.h"
#include "engine/modules/core/TMemoryStream.h"

using mb::TFileStream;
using mb::TMemoryStream;
using mb::Variant;
using namespace mbtest;

namespace {

// Builds a QString from raw UTF-16 code units, so the test can include zeros and lone units that a
// string literal would not give.
QString units(std::initializer_list<char16_t> u) {
    QString s;
    for (char16_t c : u)
        s += QChar(c);
    return s;
}

// The count is in bytes, and each character is written as two bytes, low byte first (0x263A gives
// 3A 26). A count of 3 writes A, 0, B. The count is clamped to twice the text length, zero or a
// negative count writes nothing, and the position moves by the bytes written.
TEST(Streams, WriteTakesTwoBytesPerCharacterAndClampsTheCount) {
    struct Case {
        QString text;
        qint64 count;
        qint64 written;
        QByteArray bytes;
    } cases[] = {
        {"AB", 4, 4, QByteArray("A\0B\0", 4)},
        {"AB", 3, 3, QByteArray("A\0B", 3)},
        {"AB", 100, 4, QByteArray("A\0B\0", 4)}, // never past the text
        {"AB", 0, 0, {}},
        {"AB", -5, 0, {}},
        {"", 10, 0, {}},
        {units({0x263A}), 2, 2, QByteArray("\x3A\x26", 2)},
    };
    for (const Case& c : cases) {
        TMemoryStream m;
        EXPECT_EQ(m.WriteText(c.text, c.count), c.written) << c.count;
        EXPECT_EQ(m.bytes(), c.bytes) << c.count;
        EXPECT_EQ(m.Position(), c.written);
    }
}

// ReadText throws away the buffer's old text ("previous") and makes one character per byte read.
// The bytes fill those characters two at a time, low byte first, and the rest stay zero. Reading
// 01 02 03 gives 0x0201, 0x0003 and 0. The count is clamped to what remains, so "ab" with 10 reads
// 2 bytes, and zero or a negative count gives an empty text.
TEST(Streams, ReadFillsCharactersFromTheBytes) {
    struct Case {
        QByteArray content;
        qint64 count;
        qint64 read;
        QString text;
    } cases[] = {
        // Four bytes: a text of four characters, the first two carrying them.
        {QByteArray("A\0B\0", 4), 4, 4, units({'A', 'B', 0, 0})},
        {QByteArray("\x01\x02\x03", 3), 3, 3, units({0x0201, 0x0003, 0})},
        {QByteArray("abcdef"), 2, 2, units({0x6261, 0})},
        {QByteArray("ab"), 10, 2, units({0x6261, 0})}, // only what the stream holds
        {QByteArray("ab"), 0, 0, QString()},
        {QByteArray("ab"), -3, 0, QString()},
        {QByteArray(), 4, 0, QString()},
    };
    for (const Case& c : cases) {
        TMemoryStream m;
        m.WriteBytes(c.content);
        m.SetPosition(0);
        QString buffer = QStringLiteral("previous");
        EXPECT_EQ(m.ReadText(buffer, c.count), c.read) << c.count;
        EXPECT_EQ(buffer, c.text) << c.count;
        EXPECT_EQ(m.Position(), c.read);
    }
}

// ReadText makes one character per byte, so reading back 2n bytes gives 2n characters: the
// original n, followed by n zeros.
TEST(Streams, TextRoundTripThroughWriteAndRead) {
    const QString text = QString::fromUtf8("Grüße ☺");
    TMemoryStream m;
    EXPECT_EQ(m.WriteText(text, 2 * text.size()), 2 * text.size());
    m.SetPosition(0);
    QString back;
    m.ReadText(back, 2 * text.size());
    EXPECT_EQ(back.left(text.size()), text);
    EXPECT_EQ(back.mid(text.size()), QString(text.size(), QChar(0)));
}

// Origin 0 seeks from the start, 1 from the current position and 2 from the end. The cases chain,
// each starting where the previous one left the position: 3, 3+2=5, 10-1=9, 10, 20 (past the end
// is allowed), 20-20=0, 0. A negative target and origin 3 both raise.
TEST(Streams, SeekAndPosition) {
    TMemoryStream m;
    m.WriteBytes("0123456789");
    struct Case {
        qint64 offset;
        int origin;
        qint64 position;
    } cases[] = {{3, 0, 3}, {2, 1, 5}, {-1, 2, 9}, {0, 2, 10}, {20, 0, 20}, {-20, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(m.Seek(c.offset, c.origin), c.position) << c.offset << " from " << c.origin;
    EXPECT_EQ(raisedBy([&] { m.Seek(-1, 0); }), "EStreamError: Stream position out of range");
    EXPECT_EQ(raisedBy([&] { m.Seek(0, 3); }), "EStreamError: Invalid stream origin");
    // Writing past the end fills the gap with zeros.
    m.SetPosition(12);
    m.WriteBytes("x");
    EXPECT_EQ(m.bytes(), QByteArray("0123456789\0\0x", 13));
    char c;
    EXPECT_EQ(m.Read(&c, 1), 0);
}

// With a positive count, CopyFrom reads from the source's current position (2, giving "cde") and
// appends at the target's position.
TEST(Streams, CopyFrom) {
    TMemoryStream source;
    source.WriteBytes("abcdefgh");
    source.SetPosition(2);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 3), 3);
    EXPECT_EQ(target.bytes(), "cde");
    // Count 0 copies all of the source from its start.
    EXPECT_EQ(target.CopyFrom(source, 0), 8);
    EXPECT_EQ(target.bytes(), "cdeabcdefgh");
    source.SetPosition(6);
    // From position 6 only 2 of the 8 bytes are left, so asking for 5 raises instead of copying a
    // short run. A negative count copies nothing.
    EXPECT_EQ(raisedBy([&] { target.CopyFrom(source, 5); }), "EReadError: Stream read error");
    EXPECT_EQ(target.CopyFrom(source, -1), 0);
}

// Zero and 0xFF bytes survive the round trip through the file. LoadFromFile replaces the old
// content instead of merging with it and leaves the position at 0.
TEST(Streams, MemoryStreamFilesAndLoading) {
    TempDir dir;
    TMemoryStream m;
    m.WriteBytes(QByteArray("\0\x01\xFFz", 4));
    m.SaveToFile(dir.filePath("m.bin"));
    EXPECT_EQ(readFile(dir.filePath("m.bin")), QByteArray("\0\x01\xFFz", 4));
    TMemoryStream back;
    back.WriteBytes("old content");
    back.LoadFromFile(dir.filePath("m.bin"));
    EXPECT_EQ(back.bytes(), m.bytes());
    EXPECT_EQ(back.Position(), 0);
    TMemoryStream copy;
    m.SetPosition(3);
    copy.LoadFromStream(m); // all of it, whatever its position
    EXPECT_EQ(copy.bytes(), m.bytes());
    copy.Clear();
    EXPECT_EQ(copy.Size(), 0);
}

// Each block scopes its stream so the file is closed before the next open or readFile. fmCreate
// empties the file, fmOpenWrite writes over the start and keeps the rest, fmOpenRead refuses
// writes by returning 0, and fmOpenReadWrite can seek to the end and append.
TEST(Streams, FileModes) {
    TempDir dir;
    const QString path = dir.filePath("f.txt");
    {
        TFileStream f;
        f.Open(path, TFileStream::fmCreate);
        f.WriteBytes("hello world");
        EXPECT_EQ(f.Size(), 11);
    }
    {
        TFileStream f; // open for writing keeps the content, writes over it
        f.Open(path, TFileStream::fmOpenWrite);
        f.WriteBytes("HELLO");
        char c;
        EXPECT_EQ(f.Read(&c, 1), 0);
    }
    EXPECT_EQ(readFile(path), "HELLO world");
    {
        TFileStream f;
        f.Open(path, TFileStream::fmOpenRead);
        EXPECT_EQ(f.ReadRest(), "HELLO world");
        EXPECT_EQ(f.Write("x", 1), 0);
    }
    {
        TFileStream f;
        f.Open(path, TFileStream::fmOpenReadWrite);
        f.Seek(0, TFileStream::soFromEnd);
        f.WriteBytes("!");
        f.SetPosition(0);
        EXPECT_EQ(f.ReadRest(), "HELLO world!");
    }
    {
        TFileStream f; // creating empties an existing file
        f.Open(path, TFileStream::fmCreate);
    }
    EXPECT_EQ(readFile(path), "");
    // Opening a missing file gives EFOpenError, opening a directory gives EFOpenError with that
    // message, and creating under a missing directory gives EFCreateError. For the missing file
    // and the missing directory only the text before the first ':' is compared.
    TFileStream missing;
    EXPECT_EQ(
        raisedBy([&] { missing.Open(dir.filePath("none"), TFileStream::fmOpenRead); }).section(':', 0, 0),
        "EFOpenError");
    EXPECT_EQ(raisedBy([&] { missing.Open(dir.path(), TFileStream::fmOpenRead); }),
              QStringLiteral("EFOpenError: Cannot open file \"%1\". Is a directory").arg(dir.path()));
    EXPECT_EQ(
        raisedBy([&] { missing.Open(dir.filePath("no/dir/f"), TFileStream::fmCreate); }).section(':', 0, 0),
        "EFCreateError");
}

// Each open combines the access mode and a sharing mode with OR. The second open fails whenever
// either stream asks for exclusive access. Two deny-none readers, or two deny-write readers, may
// share the file.
TEST(Streams, SharingModesLockTheFile) {
    TempDir dir;
    const QString path = dir.filePath("shared.txt");
    ASSERT_TRUE(writeFile(path, "data"));
    struct Case {
        int first, second;
        bool secondOpens;
    } cases[] = {
        {TFileStream::fmShareExclusive, TFileStream::fmShareDenyNone, false},
        {TFileStream::fmShareDenyNone, TFileStream::fmShareExclusive, false},
        {TFileStream::fmShareDenyNone, TFileStream::fmShareDenyNone, true},
        {TFileStream::fmShareDenyWrite, TFileStream::fmShareDenyWrite, true},
        {TFileStream::fmShareExclusive, TFileStream::fmShareExclusive, false},
    };
    for (const Case& c : cases) {
        auto first = std::make_unique<TFileStream>();
        first->Open(path, TFileStream::fmOpenRead | c.first);
        TFileStream second;
        const QString error = raisedBy([&] { second.Open(path, TFileStream::fmOpenRead | c.second); });
        EXPECT_EQ(error.isEmpty(), c.secondOpens)
            << c.first << " then " << c.second << ": " << error.toStdString();
        // Resetting the first stream closes it, and the third open with the same mode must then
        // succeed, which shows the lock is released with the stream.
        first.reset();
        TFileStream third; // the lock goes with the stream
        EXPECT_EQ(raisedBy([&] { third.Open(path, TFileStream::fmOpenRead | c.second); }), "");
    }
    // Creating a file that another stream holds exclusively leaves it as it was.
    TFileStream holder;
    holder.Open(path, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
    TFileStream creator;
    EXPECT_EQ(raisedBy([&] { creator.Open(path, TFileStream::fmCreate); }).section(':', 0, 0),
              "EFCreateError");
    EXPECT_EQ(readFile(path), "data");
}

// Members are looked up on the class that declares them (TStream, TObject), while the object is a
// TMemoryStream. Write("Hi", 100) clamps to 4 bytes. Read then fills its var argument with "Hi"
// plus two zero characters, a negative count leaves it empty, and Seek(-2, 2) on 4 bytes gives 2.
TEST(StreamScript, MembersThroughTheEngine) {
    ScriptClasses s;
    Variant m = s.create("TMemoryStream");
    EXPECT_EQ(s.call(m, "TStream", "Write", {Variant("Hi"), Variant(100)}).toInt64(), 4);
    EXPECT_EQ(s.call(m, "TStream", "Size").toInt64(), 4);
    EXPECT_EQ(s.call(m, "TStream", "Position").toInt64(), 4);
    s.assign(m, "TStream", "Position", Variant(0));
    EXPECT_EQ(s.call(m, "TStream", "Read", {Variant(""), Variant(4)}).toInt64(), 4);
    EXPECT_EQ(s.argAfter("TStream", "Read", 0).toString(), units({'H', 'i', 0, 0}));
    EXPECT_EQ(s.call(m, "TStream", "Read", {Variant("x"), Variant(-1)}).toInt64(), 0);
    EXPECT_EQ(s.argAfter("TStream", "Read", 0).toString(), "");
    EXPECT_EQ(s.call(m, "TStream", "Seek", {Variant(-2), Variant(2)}).toInt64(), 2);

    TempDir dir;
    const QString path = dir.filePath("script.bin");
    // CopyFrom with count 0 copies all 4 bytes of m, even though m's position is 2. Free closes
    // the file before readFile looks at it.
    Variant f = s.create("TFileStream", {Variant(path), Variant(0xFF00)});
    EXPECT_EQ(s.call(f, "TObject", "ClassName").toString(), "TFileStream");
    EXPECT_EQ(s.call(f, "TStream", "CopyFrom", {m, Variant(0)}).toInt64(), 4);
    s.call(f, "TObject", "Free");
    EXPECT_EQ(readFile(path), QByteArray("H\0i\0", 4));
    s.call(m, "TMemoryStream", "Clear");
    s.call(m, "TMemoryStream", "LoadFromFile", {Variant(path)});
    EXPECT_EQ(s.call(m, "TStream", "Size").toInt64(), 4);
    s.call(m, "TObject", "Free");

    // A missing file raises EFOpenError during construction. TStream cannot be constructed at all.
    EXPECT_EQ(raisedBy([&] {
                  s.create("TFileStream", {Variant(dir.filePath("none")), Variant(0)});
              }).section(':', 0, 0),
              "EFOpenError");
    EXPECT_EQ(raisedBy([&] { s.create("TStream"); }), "EInvalidPointer: Class TStream cannot be constructed");
}

} // namespace
