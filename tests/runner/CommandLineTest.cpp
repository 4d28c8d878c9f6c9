/*
 * Tests parseCommandLine, which picks the script, the build switch and the pass-through parameters
 * out of the arguments, and the helpers that name a script's syntax and split a path into file
 * name and extension.
 */
#include "runner/core/CommandLine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using mb::CommandLine;
using mb::parseCommandLine;

// A script is an argument whose last path part ends in a known extension, compared without case
// and returned lower-cased; the last one wins and is dropped from params. -c, /C or -C sets build
// wherever it appears but stays in params. A trailing "x" on the extension marks a built script.
// Every other argument passes through in order, so "job.qlavpas.bak" and "--c" stay parameters.
TEST(CommandLine, ScriptBuildSwitchAndParameters) {
    struct Case {
        QStringList args;
        QString script, ext;
        bool build, built;
        QStringList params;
    } cases[] = {
        {{}, {}, {}, false, false, {}},
        {{"job.qlavpas"}, "job.qlavpas", ".qlavpas", false, false, {}},
        // The last script argument wins; neither script reaches the parameters.
        {{"a.qlavpas", "b.qlavjs"}, "b.qlavjs", ".qlavjs", false, false, {}},
        {{"-c", "/srv/job.qlavpas"}, "/srv/job.qlavpas", ".qlavpas", true, false, {"-c"}},
        {{"/C", "job.qlavcpp"}, "job.qlavcpp", ".qlavcpp", true, false, {"/C"}},
        {{"job.qlavbas", "-C"}, "job.qlavbas", ".qlavbas", true, false, {"-C"}},
        {{"job.qlavpasx"}, "job.qlavpasx", ".qlavpasx", false, true, {}},
        {{"-c", "job.qlavpasx"}, "job.qlavpasx", ".qlavpasx", true, true, {"-c"}},
        {{"job.qlavpas", "nightly", "-style", "fusion", "-platform"},
         "job.qlavpas",
         ".qlavpas",
         false,
         false,
         {"nightly", "-style", "fusion", "-platform"}},
        {{"JOB.QLAVPAS"}, "JOB.QLAVPAS", ".qlavpas", false, false, {}},
        {{"Job.QlavJsX"}, "Job.QlavJsX", ".qlavjsx", false, true, {}},
        // Not a script: a plain ".pas", a dot only in a folder name, no extension.
        {{"job.pas"}, {}, {}, false, false, {"job.pas"}},
        {{"dir.qlavpas/job"}, {}, {}, false, false, {"dir.qlavpas/job"}},
        {{"job.qlavpas.bak", "c", "--c", "-cc"},
         {},
         {},
         false,
         false,
         {"job.qlavpas.bak", "c", "--c", "-cc"}},
        {{"/c/job.qlavbasx"}, "/c/job.qlavbasx", ".qlavbasx", false, true, {}},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case's arguments.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.scriptName, c.script);
        EXPECT_EQ(cl.scriptExtension, c.ext);
        EXPECT_EQ(cl.build, c.build);
        EXPECT_EQ(cl.builtScript(), c.built);
        EXPECT_EQ(cl.params, c.params);
    }
}

// Both the plain and "x" extensions map to the same syntax; unknown or upper-case extensions give
// an empty string.
TEST(CommandLine, SyntaxByExtension) {
    struct Case {
        const char* ext;
        const char* syntax;
    } cases[] = {
        {".qlavpas", "PascalScript"},
        {".qlavpasx", "PascalScript"},
        {".qlavjs", "JScript"},
        {".qlavjsx", "JScript"},
        {".qlavbas", "BasicScript"},
        {".qlavbasx", "BasicScript"},
        {".qlavcpp", "C++Script"},
        {".qlavcppx", "C++Script"},
        {".qlavpasxx", ""},
        {".pas", ""},
        {"", ""},
        {".QLAVPAS", ""}, // callers lower-case first
    };
    for (const Case& c : cases)
        EXPECT_EQ(mb::syntaxForExtension(QString::fromLatin1(c.ext)), QString::fromLatin1(c.syntax)) << c.ext;
}

// The name is everything after the last slash, and the extension comes from the name alone,
// lower-cased: "archive.tar.GZ" gives ".gz", and "/srv/a.b/job" gives none.
TEST(CommandLine, PathParts) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/srv/jobs/job.qlavpas", "job.qlavpas", ".qlavpas"}, {"job", "job", ""}, {"/srv/a.b/job", "job", ""},
        {"archive.tar.GZ", "archive.tar.GZ", ".gz"},          {"/srv/", "", ""},  {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mb::fileNamePart(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(mb::scriptExtensionOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext)) << c.path;
    }
}
