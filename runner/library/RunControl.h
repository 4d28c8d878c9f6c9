#pragma once

#include <QString>

#include <optional>

// The script functions that steer the run: its flags, its own log line, the
// exit code and random numbers.
namespace mb::library {

void Quit();
void SyncUI(bool value);
void SkipComments(bool value);
void LogToFile(bool value);
void Log(const QString& line);
void SetExitCode(int code);
// The last code the script set, if it set one.
std::optional<int> ExitCode();
// r with 0 <= r < aNum, reseeded from the clock at every call; 0 when aNum <= 0.
int RandInt(int aNum);
// The draw behind RandInt for a given seed.
int RandIntFromSeed(unsigned seed, int aNum);

} // namespace mb::library
