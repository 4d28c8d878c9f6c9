// The editor's completion lists, written from what a run registers.
#include "runner/metadata/CompletionLists.h"
#include "runner/api/ClientClasses.h"
#include "runner/api/GlobalFunctions.h"
#include "runner/api/ScriptApi.h"
#include "runner/core/RunnerEngine.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using namespace mb;
using metadata::CompletionFiles;

namespace {

// Each test registers the API into a new script and builds the completion lists from it; files_
// maps a file name to its lines.
class CompletionLists : public ::testing::Test {
protected:
    void SetUp() override {
        initRunnerScriptEngine();
        script_.SetParent(ScriptGlobalUnit());
        api::RegisterScriptApi(script_, QString(), nullptr);
        files_ = metadata::buildCompletionLists(script_);
    }
    // A file the build did not produce reads as an empty list.
    QStringList file(const QString& name) const {
        const auto it = files_.find(name);
        return it == files_.end() ? QStringList() : it->second;
    }
    TfsScript script_;
    CompletionFiles files_;
};

} // namespace

TEST_F(CompletionLists, HoldTheRegisteredClassesAndTheirMembers) {
    const QStringList classes = file("objnames.lul");
    for (const char* name : {"TSFTPClient", "TFTPSClient", "TWebDAVClient", "TS3Client", "TDirList",
                             "TDirListItem", "TStringList"})
        EXPECT_TRUE(classes.contains(name)) << name;

    // For each listed class, its .lul and .met files must have the same number of lines and the
    // class must be registered.
    for (const QString& cls : classes) {
        const QStringList items = file(cls + ".lul");
        const QStringList inserts = file(cls + ".met");
        ASSERT_EQ(items.size(), inserts.size()) << cls.toStdString();
        const TfsClassVariable* registered = script_.FindClass(cls);
        ASSERT_TRUE(registered) << cls.toStdString();
        QStringList sorted = inserts;
        // A stable sort without case that leaves the list unchanged shows the .met names were
        // already in that order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        EXPECT_EQ(inserts, sorted) << cls.toStdString();
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Each line declares the member that its .met line names, found in the class or an ancestor.
            EXPECT_TRUE(registered->Find(inserts[i])) << cls.toStdString() << "." << inserts[i].toStdString();
            // The .lul line at the same index must contain the name from the .met line, so the two
            // files stay line-aligned.
            EXPECT_TRUE(items[i].contains(inserts[i])) << items[i].toStdString();
        }
    }

    // The SFTP client's table, member by member, and its published properties.
    const QStringList sftp = file("TSFTPClient.lul");
    // Every declaration in the SFTP method table must appear verbatim as a line of its list.
    for (const auto& m : api::sftpClientMethods().methods()) {
        QString declared = QString::fromLatin1(m.declaration);
        EXPECT_TRUE(sftp.contains(declared)) << m.declaration;
    }
    EXPECT_TRUE(sftp.contains("property ServerAddr: string"));
    EXPECT_TRUE(sftp.contains("property ServerPort: integer"));
    // Inherited members are listed too.
    EXPECT_TRUE(file("TSFTPClient.met").contains("Free"));

    // The default property's class gives the second level.
    EXPECT_EQ(file("TDirList.sublul"), file("TDirListItem.lul"));
    // TDirList's second-level lists equal TDirListItem's because its default property Items is of
    // that class; TSFTPClient gets no second level.
    EXPECT_EQ(file("TDirList.submet"), file("TDirListItem.met"));
    EXPECT_TRUE(file("TDirList.lul").contains("property Items[integer]: TDirListItem"));
    EXPECT_EQ(files_.count("TSFTPClient.sublul"), 0u);
}

// funcnames.lul and funcparams.lul are parallel. Names are unique regardless of case, and every
// entry has a non-empty parameter text.
TEST_F(CompletionLists, ListTheParametersOfEveryCallThatTakesSome) {
    const QStringList names = file("funcnames.lul");
    const QStringList params = file("funcparams.lul");
    ASSERT_EQ(names.size(), params.size());
    QSet<QString> seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(seen.contains(names[i].toUpper())) << names[i].toStdString();
        seen.insert(names[i].toUpper());
        EXPECT_FALSE(params[i].isEmpty()) << names[i].toStdString();
    }
    // Script API functions, built-ins and methods; nothing without parameters.
    for (const char* name : {"SendMail", "FileCopy", "Copy", "IntToStr", "Upload", "LoadProfile"})
        EXPECT_TRUE(seen.contains(QString(name).toUpper())) << name;
    // Calls without parameters are left out of the lists.
    for (const char* name : {"Quit", "CreateTempDir", "Open", "Close"})
        EXPECT_FALSE(seen.contains(QString(name).toUpper())) << name;

    // The default of the last parameter is shown as the enumeration name feaOverwriteIfDiffSize,
    // not as its number.
    const qsizetype upload = names.indexOf("Upload");
    ASSERT_GE(upload, 0);
    EXPECT_EQ(params[upload], "LocalPath: string; RemotePath: string; Recursive: boolean = false; "
                              "FileExistsAction: TFileExistsAction = feaOverwriteIfDiffSize");
    // One entry per parameter of the registered function.
    for (const auto& f : api::globalFunctions().methods()) {
        // Each global function is looked up by its table key. One without parameters must be
        // absent, and any other must have one "; "-separated entry per registered parameter.
        const TfsCustomVariable* registered = script_.Find(QString::fromLatin1(f.key));
        ASSERT_TRUE(registered) << f.key;
        const qsizetype line = names.indexOf(registered->Name());
        if (registered->ParamCount() == 0) {
            EXPECT_EQ(line, -1) << f.key;
            continue;
        }
        ASSERT_GE(line, 0) << f.key;
        EXPECT_EQ(params[line].split("; ").size(), registered->ParamCount()) << f.key;
    }
}

// Comma-grouped names such as "LocalPath, RemotePath" each get their own entry with the shared
// type. var and out stay, const is dropped, a ';' inside a quoted default does not split, and a
// declaration without parentheses gives an empty list.
TEST(CompletionListsDeclarations, SplitEachParameterWithItsTypeAndDefault) {
    const struct {
        const char* declaration;
        QStringList expected;
    } cases[] = {
        {"procedure Quit", {}},
        {"function Open: boolean", {}},
        {"procedure Upload(LocalPath, RemotePath: string; Recursive: boolean = false)",
         {"LocalPath: string", "RemotePath: string", "Recursive: boolean = false"}},
        {"function F(var A: integer; const B: string = 'x;y: z'; out C; D: array of string): string",
         {"var A: integer", "B: string = 'x;y: z'", "out C", "D: array of string"}},
        {"function Create(AOwner: TComponent): Constructor", {"AOwner: TComponent"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(metadata::declaredParameters(c.declaration), c.expected) << c.declaration;
}

// Runs the MakeMetaData program into a temporary folder and requires its output to match
// bin/MetaData in the build folder, both as the set of file names and file by file.
TEST(CompletionListsProgram, TheBuildsListsAreCurrent) {
    mbtest::TempDir out;
    QProcess generator;
    generator.start(mbtest::binPath("MakeMetaData"), {out.path()});
    // Waits up to 120000 ms, that is two minutes; a false return means the program did not finish
    // in time.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const QString built = mbtest::binaryDir() + "/bin/MetaData";
    const QStringList written = mbtest::filesUnder(out.path());
    EXPECT_EQ(mbtest::filesUnder(built), written);
    EXPECT_TRUE(written.contains("objnames.lul"));
    EXPECT_TRUE(written.contains("TSFTPClient.lul"));
    for (const QString& name : written)
        EXPECT_EQ(mbtest::readFile(built + "/" + name), mbtest::readFile(out.filePath(name)))
            << name.toStdString();

    // Again into the same folder: a list of a class no longer registered goes.
    ASSERT_TRUE(mbtest::writeFile(out.filePath("TGone.lul"), "x\n"));
    // Writing into the same folder again removes the stray TGone.lul and leaves exactly the files
    // of the first run.
    generator.start(mbtest::binPath("MakeMetaData"), {out.path()});
    ASSERT_TRUE(generator.waitForFinished(120000));
    EXPECT_FALSE(QFile::exists(out.filePath("TGone.lul")));
    EXPECT_EQ(mbtest::filesUnder(out.path()), written);
}
