/*
 * Helpers that run scripts for the library end-to-end tests. The fixture creates the work, home,
 * tmp and data folders under root_. Each run writes the script as job.qlavpas in the work folder
 * and runs MallowbrineEx there, with an environment whose HOME, XDG folders, TMPDIR and data
 * folder all point into that tree. runProgram then strips the program's opening and closing lines
 * from the output. lit, withHelpers and dateTimeValue build script text and expected values for
 * the tests.
 */
#include "ScriptRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <unistd.h>

namespace libe2e {

// The trash folder is not made here; trash() only names a path under home.
LibraryScript::LibraryScript() {
    for (const QString& d : {work(), home(), temp(), data()})
        QDir().mkpath(d);
}

QString LibraryScript::work(const QString& relative) const {
    // An empty relative path gives the folder itself; work("t/a.txt") gives root/work/t/a.txt.
    return root_.filePath(relative.isEmpty() ? QStringLiteral("work") : QStringLiteral("work/") + relative);
}
QString LibraryScript::home(const QString& relative) const {
    return root_.filePath(relative.isEmpty() ? QStringLiteral("home") : QStringLiteral("home/") + relative);
}
QString LibraryScript::temp(const QString& relative) const {
    return root_.filePath(relative.isEmpty() ? QStringLiteral("tmp") : QStringLiteral("tmp/") + relative);
}
QString LibraryScript::data(const QString& relative) const {
    return root_.filePath(relative.isEmpty() ? QStringLiteral("data") : QStringLiteral("data/") + relative);
}
QString LibraryScript::trash(const QString& relative) const {
    // Under home's .local/share, the same folder environment() gives as XDG_DATA_HOME.
    return home(QStringLiteral(".local/share/Trash/") + relative);
}

void LibraryScript::put(const QString& relative, const QByteArray& bytes) {
    const QString path = work(relative);
    // An ASSERT in this void helper returns only from put, so the calling test goes on unless it
    // checks for failure.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(mbtest::writeFile(path, bytes)) << path.toStdString();
}

void LibraryScript::putRaw(const QByteArray& relative, const QByteArray& bytes) {
    // Bytes are joined and opened with POSIX calls, so a name that is not valid UTF-8 reaches the
    // file system unchanged. The path always contains the slash added here, so slash is never -1.
    const QByteArray path = QFile::encodeName(work()) + '/' + relative;
    const qsizetype slash = path.lastIndexOf('/');
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(path.left(slash))));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    // A short write counts as a failure. The descriptor is closed before the ASSERT, which may
    // return.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    ASSERT_TRUE(written);
}

QByteArray LibraryScript::readRaw(const QByteArray& relative) const {
    const QByteArray path = QFile::encodeName(work()) + '/' + relative;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Any failure to open, not only a missing file, returns the string "missing".
    if (fd < 0)
        return "missing";
    QByteArray bytes;
    char buf[4096];
    // The loop stops at end of file (0) or on an error (-1). After an error, the bytes read so far
    // are returned.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        bytes.append(buf, n);
    ::close(fd);
    return bytes;
}

QProcessEnvironment LibraryScript::environment() const {
    // Starts from the test's own environment and overrides only the variables that decide where
    // the program reads and writes.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MALLOWBRINE_HEADLESS", "1");
    env.insert("MALLOWBRINE_DATA_DIR", data());
    env.insert("HOME", home());
    env.insert("XDG_DATA_HOME", home(".local/share"));
    env.insert("XDG_CONFIG_HOME", home(".config"));
    env.insert("TMPDIR", temp());
    return env;
}

void LibraryScript::start(QProcess& p, const QByteArray& script) {
    const QString name = QStringLiteral("job.qlavpas");
    EXPECT_TRUE(mbtest::writeFile(work(name), script));
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(work());
    // Returns without waiting, so the caller owns the running process.
    p.start(mbtest::binPath("MallowbrineEx"), {name});
}

ScriptResult LibraryScript::run(const QByteArray& script, const QStringList& params) {
    EXPECT_TRUE(mbtest::writeFile(work(QStringLiteral("job.qlavpas")), script));
    return runProgram(mbtest::binPath("MallowbrineEx"), QStringList{QStringLiteral("job.qlavpas")} + params);
}

ScriptResult LibraryScript::runWithFileSizeLimit(const QByteArray& script, qint64 maxFileBytes) {
    EXPECT_TRUE(mbtest::writeFile(work(QStringLiteral("job.qlavpas")), script));
    // The shell's $0 is the binary path given after the command string. trap '' ignores SIGXFSZ,
    // and an ignored signal stays ignored across exec. So a write past the --fsize limit fails
    // instead of killing the program.
    return runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("trap '' XFSZ; exec prlimit --fsize=%1 -- \"$0\" job.qlavpas").arg(maxFileBytes),
         mbtest::binPath("MallowbrineEx")});
}

ScriptResult LibraryScript::runProgram(const QString& program, const QStringList& args) {
    const QString name = QStringLiteral("job.qlavpas");
    const mbtest::ProcessResult p = mbtest::runProcess(program, args, environment(), 120000, {}, work());
    ScriptResult r;
    r.exitCode = p.exitCode;
    r.crashed = p.crashed;
    r.timedOut = p.timedOut;
    r.out = p.out;
    r.err = p.err;
    // Output ending in a newline splits with a trailing empty entry, which the next step removes.
    r.lines = QString::fromUtf8(p.out).split(u'\n');
    if (!r.lines.isEmpty() && r.lines.last().isEmpty())
        r.lines.removeLast();
    if (!r.lines.isEmpty() && r.lines.first() == QStringLiteral("Loading script: ") + name)
        r.lines.removeFirst();
    // Only a final "Run time: " line marks a completed run. A closing "Runtime error: ..." line
    // stays in and completed stays false.
    if (!r.lines.isEmpty() && r.lines.last().startsWith(QStringLiteral("Run time: "))) {
        r.lines.removeLast();
        r.completed = true;
    }
    return r;
}

QStringList LibraryScript::lines(const QByteArray& script) {
    const ScriptResult r = run(script);
    EXPECT_FALSE(r.crashed) << r.err.constData();
    EXPECT_FALSE(r.timedOut);
    // Output and error are printed so a failed run shows why it stopped early.
    EXPECT_TRUE(r.completed) << r.out.constData() << r.err.constData();
    // Only SetExitCode sets another code, or a sanitizer that found a fault.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.lines;
}

QByteArray lit(const QString& s) {
    QString q = s;
    // Quotes are doubled before CR LF is replaced, so the quotes inserted around CRLF are not
    // doubled. For example, it's plus CR LF plus x becomes 'it''s' + CRLF + 'x'.
    q.replace(u'\'', QStringLiteral("''"));
    // A literal ends at its line; line breaks join in as the constant.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("' + CRLF + '"));
    return (u'\'' + q + u'\'').toUtf8();
}

QByteArray withHelpers(const QByteArray& decls, const QByteArray& body) {
    return "function B(v: Boolean): string;\n"
           "begin\n"
           "  if v then Result := 'T' else Result := 'F';\n"
           "end;\n" +
           decls + "begin\n" + body + "end.\n";
}

double dateTimeValue(const QDateTime& local) {
    // The local date and time fields are used as they are, with no zone conversion. For example,
    // 1900-01-01 12:00 is 2 days plus 0.5, giving 2.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(local.date());
    return double(days) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace libe2e
