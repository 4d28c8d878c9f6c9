#pragma once

// What every fuzz target shares: the entry points libFuzzer calls, a reader
// that turns the fuzzer's bytes into typed values, the check that turns a
// broken rule into a crash the fuzzer can report, and a scratch folder for
// targets that must go through files.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional: run once before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

// Typed values read from the front of the fuzzer's bytes. Past the end every
// read gives zeros and empty texts, so a short input is still a valid one.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return pos_ >= size_; }
    std::size_t left() const { return size_ - pos_; }
    std::uint8_t byte();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    bool flag() { return (byte() & 1) != 0; }
    // A number in [0, count); 0 when count is 0.
    std::size_t below(std::size_t count);
    // Any double bit pattern: NaNs, infinities and subnormals included.
    double real();
    // The next n bytes (fewer at the end).
    QByteArray take(std::size_t n);
    // A chunk whose length is the next byte (at most max), then its bytes.
    QByteArray chunk(std::size_t max = 255);
    // A chunk up to the next NUL byte (or the end), the NUL consumed.
    QByteArray untilNul();
    // Everything not read yet.
    QByteArray rest();
    template <class T, std::size_t N> const T& pick(const T (&items)[N]) { return items[below(N)]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Ends the process with a message when a rule that must hold does not; under
// libFuzzer this is a crash with the input saved, in the replay a failure.
void check(bool holds, const char* rule);
void check(bool holds, const char* rule, const QString& detail);

// The target has nothing to test in this build (say, a grammar that is not
// registered yet). The replay reports the test as skipped; a fuzzing run ends
// at once.
void skip(const QString& reason);
const QString& skipReason();

// A process-wide QCoreApplication, for targets whose code expects one.
void ensureCoreApplication();

// An empty folder of this process, removed at exit.
const QString& scratchFolder();
// Writes bytes to a file of the scratch folder (replacing it) and gives its path.
QString writeScratchFile(const QString& name, const QByteArray& bytes);

} // namespace fuzz
