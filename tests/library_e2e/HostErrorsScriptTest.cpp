// Errors of the host's classes and functions as scripts meet them: caught by
// try ... except with their own message whatever raised them, and reported
// with it when nothing catches them.
#include "ScriptRun.h"

#include <QDir>

using namespace libe2e;

namespace {

class HostErrors : public LibraryScript {
protected:
    // A profile of the data folder, as the profile manager keeps them.
    void profile(const QString& fileName, const QByteArray& content) {
        // QDir::mkpath also returns true when the folder already exists, so calling profile
        // several times in one test is fine.
        ASSERT_TRUE(QDir().mkpath(data(QStringLiteral("Profiles"))));
        ASSERT_TRUE(mbtest::writeFile(data(QStringLiteral("Profiles/") + fileName), content));
    }
};

TEST_F(HostErrors, TheScriptCatchesThemWithTheirMessage) {
    // The ServerPort holds 'abc', which is not an integer, so loading the profile fails and the
    // message quotes that text.
    profile("port.ftps", "<?xml version=\"1.0\"?>\n<FTPSProfile><ServerAddr>127.0.0.1</ServerAddr>"
                         "<ServerPort>abc</ServerPort></FTPSProfile>\n");
    profile("port.sftp", "<?xml version=\"1.0\"?>\n<SFTPProfile><ServerPort>12x</ServerPort></SFTPProfile>\n");
    // The XML is cut off mid-element, so the test checks only that the message names the file (Pos
    // > 0, which B turns into 'T').
    profile("cut.ftps", "<?xml version=\"1.0\"?>\n<FTPSProfile><ServerPort>21");
    // 'loaded' and 'set' never appear in the expected output, so each statement raised. Item 4
    // indexes an empty TDirList, and only the class name is checked. 'went on' shows the script
    // keeps running after all four were caught.
    const QStringList got = lines(withHelpers(
        "var F: TFTPSClient; S: TSFTPClient; L: TDirList;\n",
        "  F := TFTPSClient.Create;\n  S := TSFTPClient.Create;\n  L := TDirList.Create;\n"
        "  try F.LoadProfile('port'); Log('loaded') except Log('1 ' + ExceptionMessage) end;\n"
        "  try S.LoadProfile('port'); Log('loaded') except Log('2 ' + ExceptionMessage) end;\n"
        "  try F.LoadProfile('cut'); Log('loaded') except Log('3 ' + B(Pos('cut.ftps', ExceptionMessage) > 0)) end;\n"
        "  try L.Items[0].Name := 'x'; Log('set') except Log('4 ' + ExceptionClassName) end;\n"
        "  F.Free; S.Free; L.Free;\n"
        "  Log('went on');\n"));
    // The 'Loading profile' line is logged before each load fails, so it comes before the caught
    // message.
    EXPECT_EQ(got, (QStringList{"Loading profile: port", "1 'abc' is not a valid integer value",
                                "Loading profile: port", "2 '12x' is not a valid integer value",
                                "Loading profile: cut", "3 T", "4 EListError", "went on"}));
}

TEST_F(HostErrors, UncaughtTheyEndTheRunWithTheirMessage) {
    profile("port.ftps", "<?xml version=\"1.0\"?>\n<FTPSProfile><ServerPort>abc</ServerPort></FTPSProfile>\n");
    const ScriptResult r = run("var F: TFTPSClient;\nbegin\n  F := TFTPSClient.Create;\n"
                               "  F.LoadProfile('port');\n  Log('not here');\nend.\n");
    // An uncaught script error is not a crash; stderr is shown if it was one.
    EXPECT_FALSE(r.crashed) << r.err.constData();
    EXPECT_FALSE(r.lines.contains(QStringLiteral("not here")));
    EXPECT_TRUE(r.lines.contains(QStringLiteral("Runtime error: 'abc' is not a valid integer value [4:3]")))
        << r.out.constData();
}

} // namespace
