/*
 * Implements the shared fuzz helpers. Input reads typed values from the fuzzer's bytes through a
 * cursor, pos_, that only moves forward. Every wider read is built from byte(), so reads past the
 * end give zeros. check ends the process with a message when a rule does not hold, and skip
 * records why a target does not run. The application object and the scratch folder are
 * function-local statics, made on first use and kept for the life of the process.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Font look-ups of the form classes let fontconfig keep caches that it
// never frees: not ours to find.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace fuzz {

std::uint8_t Input::byte() {
    return pos_ < size_ ? data_[pos_++] : 0;
}

// Low part first; each read is its own statement, so every compiler takes
// the bytes in the same order.
std::uint16_t Input::u16() {
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
}

std::uint32_t Input::u32() {
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

std::uint64_t Input::u64() {
    const std::uint64_t low = u32();
    return low | (static_cast<std::uint64_t>(u32()) << 32);
}

std::size_t Input::below(std::size_t count) {
    if (count == 0)
        return 0;
    // Up to 256 choices take one byte and more take four. For example, count 10 and byte 23 give
    // 23 % 10 = 3.
    const std::uint32_t v = count <= 256 ? byte() : u32();
    return v % count;
}

double Input::real() {
    const std::uint64_t bits = u64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QByteArray Input::chunk(std::size_t max) {
    // The length byte is read even when max is smaller. For example, byte 200 with max 16 takes 16
    // bytes, and take trims further at the end.
    const std::size_t n = byte();
    return take(max < n ? max : n);
}

QByteArray Input::take(std::size_t n) {
    // Clamping n keeps pos_ from ever passing size_, so left() cannot wrap around.
    if (left() < n)
        n = left();
    QByteArray bytes(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
    pos_ += n;
    return bytes;
}

QByteArray Input::untilNul() {
    const std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0)
        ++pos_;
    QByteArray bytes(reinterpret_cast<const char*>(data_ + start), static_cast<qsizetype>(pos_ - start));
    // The cursor steps over the NUL only when one was found, so the NUL is not part of bytes and
    // the end is never passed.
    if (pos_ < size_)
        ++pos_;
    return bytes;
}

QByteArray Input::rest() {
    QByteArray bytes(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(left()));
    pos_ = size_;
    return bytes;
}

void check(bool holds, const char* rule) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", rule);
    std::abort();
}

void check(bool holds, const char* rule, const QString& detail) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n  %s\n", rule, detail.toUtf8().constData());
    std::abort();
}

namespace {
QString& reason() {
    static QString r;
    return r;
}
} // namespace

void skip(const QString& why) {
    reason() = why;
#ifdef MB_LIBFUZZER
    std::fprintf(stderr, "SKIPPED: %s\n", why.toUtf8().constData());
    std::exit(0);
#endif
}

const QString& skipReason() {
    return reason();
}

void ensureCoreApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    // argc and argv are static because QCoreApplication holds on to them for its whole life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

const QString& scratchFolder() {
    static QTemporaryDir dir;
    static const QString path = dir.path();
    // This check runs on every call after the folder was made once; a failed creation aborts
    // rather than handing out an unusable path.
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", dir.errorString().toUtf8().constData());
        std::abort();
    }
    return path;
}

QString writeScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
        std::abort();
    }
    return path;
}

} // namespace fuzz
