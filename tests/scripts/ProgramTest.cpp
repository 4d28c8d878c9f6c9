// Whole PascalScript programs, each with the lines it must log: every file
// programs/NAME.qlavpas runs in a fresh host and its Log lines are compared
// with programs/NAME.out. A last line "!! Class: message" in the .out file
// is an error that must leave the script uncaught.

#include "ScriptHost.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

QString programsDir() {
    return mbtest::sourceDir() + QStringLiteral("/tests/scripts/programs");
}

std::vector<std::string> programNames() {
    std::vector<std::string> names;
    const QStringList files =
        QDir(programsDir()).entryList({QStringLiteral("*.qlavpas")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        names.push_back(file.chopped(8).toStdString());
    return names;
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList expectedLines(const QString& path) {
    QStringList lines = readText(path).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class Program : public ::testing::TestWithParam<std::string> {};

TEST_P(Program, LogsWhatItShould) {
    const QString name = QString::fromStdString(GetParam());
    const QString source = readText(programsDir() + QLatin1Char('/') + name + QStringLiteral(".qlavpas"));
    ASSERT_FALSE(source.isEmpty()) << name.toStdString();
    const QStringList expected =
        expectedLines(programsDir() + QLatin1Char('/') + name + QStringLiteral(".out"));
    ASSERT_FALSE(expected.isEmpty()) << "no expected output for " << name.toStdString();

    ScriptHost host;
    host.script.IncludePath() = QStringList{programsDir()};
    ASSERT_TRUE(host.compile(source)) << compileError(host.script).toStdString();
    const QString error = host.run();
    QStringList actual = host.log;
    if (!error.isEmpty())
        actual << QStringLiteral("!! ") + error;
    EXPECT_EQ(actual.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Scripts, Program, ::testing::ValuesIn(programNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
