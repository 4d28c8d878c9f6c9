#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>

// Whole-file text helpers of the function library and the clients. Text files
// hold UTF-8 bytes; these move bytes and leave the conversion to the callers.
// Only regular files are read or written (a pipe is refused, never waited on);
// with an abort flag, a long read or write stops once the flag is set.
namespace mb {

// The one process-wide lock around every text-file write (held for one
// open-write-close, never across a script statement).
std::mutex& FileTextLock();

// Creates fileName (emptying an existing file) and writes bytes. Raises
// ScriptError when the file cannot be created or written, also when another
// program holds it locked for writing.
void WriteAnsiToFile(const QByteArray& bytes, const QString& fileName,
                     const std::atomic<bool>* abort = nullptr);

// Appends bytes to fileName; a missing file is created. False, with nothing
// written, when the file can be neither opened nor created (or another program
// holds it locked for writing). Raises ScriptError when a write fails.
bool AppendAnsiToFile(const QByteArray& bytes, const QString& fileName,
                      const std::atomic<bool>* abort = nullptr);

// The whole file as bytes; empty when there is no such file (a folder is none).
// Raises ScriptError when the file cannot be opened or read.
QByteArray ReadFileAnsi(const QString& fileName, const std::atomic<bool>* abort = nullptr);

} // namespace mb
