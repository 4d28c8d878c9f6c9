#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// MallowbrineEx in console mode on PascalScript scripts that the tests write.
// Everything the run may touch lives in one temporary folder: the data folder,
// the home folder with its trash, the temporary folder and the working folder,
// all on one file system.
namespace libe2e {

struct ScriptResult {
    int exitCode = -1;
    bool crashed = false;
    bool timedOut = false;
    // The lines between "Loading script: ..." and "Run time: ..." (or the
    // final "Runtime error: ..." line, which stays in).
    QStringList lines;
    // The run reached its end without an uncaught error.
    bool completed = false;
    QByteArray out;
    QByteArray err;
};

class LibraryScript : public ::testing::Test {
protected:
    LibraryScript();

    // Writes the script into the working folder and runs it there.
    ScriptResult run(const QByteArray& script, const QStringList& params = {});
    // run() with every file the program writes limited to maxFileBytes: a
    // write beyond fails, as on a full disk (the limit's signal is ignored).
    ScriptResult runWithFileSizeLimit(const QByteArray& script, qint64 maxFileBytes);
    // Writes the script and starts the run without waiting for it (the test
    // stops it by its PID).
    void start(QProcess& p, const QByteArray& script);
    // run() that must complete with exit code 0; the lines it logged.
    QStringList lines(const QByteArray& script);

    // Paths inside the test's folders.
    QString work(const QString& relative = {}) const;
    QString home(const QString& relative = {}) const;
    QString temp(const QString& relative = {}) const;
    QString data(const QString& relative = {}) const;
    QString trash(const QString& relative = {}) const;

    // Creates a file (and its folder) in the working folder with these bytes.
    void put(const QString& relative, const QByteArray& bytes);
    // The same for a name given as bytes (one that need not be valid UTF-8).
    void putRaw(const QByteArray& relative, const QByteArray& bytes);
    // The bytes of the file of that name in the working folder, or "missing".
    QByteArray readRaw(const QByteArray& relative) const;

    mbtest::TempDir root_;

private:
    QProcessEnvironment environment() const;
    ScriptResult runProgram(const QString& program, const QStringList& args);
};

// A PascalScript string expression of s (quotes doubled, CR LF as CRLF).
QByteArray lit(const QString& s);
// A script that declares the helper B(Boolean): 'T' or 'F', then runs body.
QByteArray withHelpers(const QByteArray& decls, const QByteArray& body);

// A date-time value of the class library (days since 30 December 1899, local).
double dateTimeValue(const QDateTime& local);

} // namespace libe2e
