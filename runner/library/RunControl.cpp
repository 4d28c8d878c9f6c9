/*
 * Backs the script functions that steer the run. The flag setters write TMF's fields. The exit
 * code is kept in two atomics, so an unset code can be told from 0. RandInt makes one
 * multiply-and-add step on a seed taken from the high-resolution counter.
 */
#include "runner/library/RunControl.h"

#include "runner/core/TMF.h"
#include "runner/platform/Clock.h"

#include <atomic>
#include <cstdint>

namespace mb::library {

namespace {
std::atomic<int> g_exitCode{0};
std::atomic<bool> g_exitCodeSet{false};
} // namespace

void Quit() {
    MF().CloseAfter = true;
}
void SyncUI(bool value) {
    MF().SyncUI = value;
}
void SkipComments(bool value) {
    MF().SkipComments = value;
}
void LogToFile(bool value) {
    MF().LogToFile = value;
}
void Log(const QString& line) {
    MF().Log(TMF::lvScript, line);
}

void SetExitCode(int code) {
    g_exitCode = code;
    g_exitCodeSet = true;
}
std::optional<int> ExitCode() {
    if (!g_exitCodeSet)
        return std::nullopt;
    return g_exitCode.load();
}

int RandIntFromSeed(unsigned seed, int aNum) {
    if (aNum <= 0)
        return 0;
    // 32-bit unsigned arithmetic wraps, so the product never overflows.
    const std::uint32_t next = static_cast<std::uint32_t>(seed) * 134775813u + 1u;
    // Multiplying by aNum and keeping the top 32 bits maps next into 0 to aNum-1. Example: seed 0
    // gives next 1, and with aNum 10 the result is 0.
    return static_cast<int>((static_cast<std::uint64_t>(next) * static_cast<std::uint64_t>(aNum)) >> 32);
}

int RandInt(int aNum) {
    return RandIntFromSeed(static_cast<unsigned>(platform::highResolutionCounter() & 0xFFFFFFFFu), aNum);
}

} // namespace mb::library
