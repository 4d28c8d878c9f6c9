// Whole programs, each with the lines it must log: every script in programs/
// (and programs/shared/) runs in a fresh host, in the syntax its extension
// names, and its Log lines are compared with NAME.out beside it. The shared
// programs are written once in each syntax and share one .out, so the four
// syntaxes must behave alike. A last line "!! Class: message" in the .out
// file is an error that must leave the script uncaught.

#include "ScriptHost.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

struct Syntax {
    const char* extension;
    const char* name;
};

const Syntax kSyntaxes[] = {
    {"qlavpas", "PascalScript"},
    {"qlavcpp", "C++Script"},
    {"qlavjs", "JScript"},
    {"qlavbas", "BasicScript"},
};

QString programsDir() {
    return mbtest::sourceDir() + QStringLiteral("/tests/scripts/programs");
}

// Paths relative to programsDir().
std::vector<std::string> programFiles() {
    QStringList patterns;
    for (const Syntax& s : kSyntaxes)
        patterns << QStringLiteral("*.") + QLatin1String(s.extension);
    std::vector<std::string> files;
    for (const QString& folder : {QString(), QStringLiteral("shared/")}) {
        const QStringList names =
            QDir(programsDir() + QLatin1Char('/') + folder).entryList(patterns, QDir::Files, QDir::Name);
        for (const QString& name : names)
            files.push_back((folder + name).toStdString());
    }
    return files;
}

QString syntaxOf(const QString& file) {
    const QString extension = QFileInfo(file).suffix();
    for (const Syntax& s : kSyntaxes)
        if (extension == QLatin1String(s.extension))
            return QLatin1String(s.name);
    return QString();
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
    const QFileInfo file(programsDir() + QLatin1Char('/') + QString::fromStdString(GetParam()));
    const QString source = readText(file.filePath());
    ASSERT_FALSE(source.isEmpty()) << GetParam();
    const QStringList expected =
        expectedLines(file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".out"));
    ASSERT_FALSE(expected.isEmpty()) << "no expected output for " << GetParam();

    ScriptHost host;
    host.script.SetSyntaxType(syntaxOf(file.fileName()));
    host.script.IncludePath() = QStringList{file.path()};
    ASSERT_TRUE(host.compile(source)) << compileError(host.script).toStdString();
    const QString error = host.run();
    QStringList actual = host.log;
    if (!error.isEmpty())
        actual << QStringLiteral("!! ") + error;
    EXPECT_EQ(actual.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Scripts, Program, ::testing::ValuesIn(programFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
