#pragma once

#include <QString>

// The script functions that steer the run: its flags, its own log line, the
// exit code and random numbers.
namespace mb::library {

void Quit();
void SyncUI(bool value);
void SkipComments(bool value);
void LogToFile(bool value);
void Log(const QString& line);
void SetExitCode(int code);
// The exit code the program ends with: the last value set, 0 when never set.
int ExitCode();
// r with 0 <= r < aNum, reseeded from the clock at every call; 0 when aNum <= 0.
int RandInt(int aNum);
// The draw behind RandInt for a given seed.
int RandIntFromSeed(unsigned seed, int aNum);

} // namespace mb::library
