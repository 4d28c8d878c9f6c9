/*
 * Checks that the main window's Run and Compile actions start MallowbrineEx with the page's path,
 * and that they first ask about modified or untitled pages. The fixture writes the shell script
 * kStub to a temporary folder, makes it executable, names it in MALLOWBRINE_EX and then opens the
 * main window. Each start of the script leaves one file of arguments under "calls", which calls()
 * reads back once the expected count has arrived. Save questions and save names are answered in
 * advance through the prompts recorder. trigger refreshes the actions' enabled state before firing
 * one.
 */
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/window/TWorkbookMainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <Qsci/qsciscintilla.h>

using namespace mb;
using Answer = mb::Prompter::Answer;

namespace {

// A stand-in for MallowbrineEx that writes its arguments, one per line, into
// a file of its own under "calls" (renamed into place when complete).
const char kStub[] = "#!/bin/sh\n"
                     "out=\"$(dirname \"$0\")/calls\"\n"
                     "mkdir -p \"$out\"\n"
                     "tmp=\"$out/.$$\"\n"
                     ": > \"$tmp\"\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$tmp\"; done\n"
                     "mv \"$tmp\" \"$out/$$\"\n";

class RunBuild : public mbtest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        stubDir = runner.path();
        const QString stub = stubDir + QStringLiteral("/MallowbrineEx");
        ASSERT_TRUE(mbtest::writeFile(stub, kStub));
        // Only the owner's execute bit is needed for the window to start the script.
        ASSERT_TRUE(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("MALLOWBRINE_EX", stub.toUtf8());
        window = std::make_unique<TWorkbookMainForm>();
        window->show();
    }
    void TearDown() override {
        window.reset();
        EditorFixture::TearDown();
    }

    // The argument lists of the runner's starts so far, waiting for the
    // expected number to arrive (the runner is started without waiting).
    QList<QStringList> calls(int expected) const {
        // Waits up to 30 seconds. When fewer records arrive, the shorter list is returned and the
        // caller's size check fails.
        const QDir dir(stubDir + QStringLiteral("/calls"));
        (void)QTest::qWaitFor([&] { return dir.entryList(QDir::Files).size() >= expected; }, 30000);
        QList<QStringList> result;
        // A record still being written is named ".<pid>", which QDir::Files leaves out as hidden,
        // so only complete records are read. Records are named by process id, so this order is not
        // start order, and tests look records up with contains.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QString text = QString::fromUtf8(mbtest::readFile(dir.filePath(name)));
            // The last argument ends in a newline; dropping it keeps split from adding an empty
            // last element.
            text.chop(1);
            result << text.split(QLatin1Char('\n'));
        }
        return result;
    }
    std::shared_ptr<IEditor> open(const QString& path) {
        window->OpenEditorFile(path, 0);
        return ActiveEditor();
    }
    static QsciScintilla* controlOf(const std::shared_ptr<IEditor>& page) {
        // Pages opened here are TEditor objects; the cast reaches the QsciScintilla control whose
        // text the tests edit.
        return dynamic_cast<TEditor*>(page.get())->form()->SynEditor;
    }
    void trigger(QAction* action) {
        // Enabled states are refreshed before the check, so an action disabled for the page fails
        // the test instead of being fired.
        window->UpdateIdleState();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }

    mbtest::TempDir runner;
    QString stubDir;
    std::unique_ptr<TWorkbookMainForm> window;
};

} // namespace

TEST_F(RunBuild, StartTheRunnerWithThePagesPath) {
    // The space in the name checks that the path reaches the runner as one argument.
    const QString script = scriptPath("a b.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(script, "begin end."));
    open(script);
    trigger(CommandsDataModule()->actScriptRun);
    ASSERT_EQ(calls(1).size(), 1);
    trigger(CommandsDataModule()->actCompile);
    const QList<QStringList> seen = calls(2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.contains(QStringList{script}));
    // Run passes only the path; Compile adds "-c" before it.
    EXPECT_TRUE(seen.contains((QStringList{"-c", script})));
    // An unmodified page starts at once, with no question and no status message.
    EXPECT_TRUE(prompts->questions.empty());
    EXPECT_TRUE(prompts->statuses.empty());
}

TEST_F(RunBuild, NothingStartsWhileThePageStaysModified) {
    // A runner that cannot start makes every attempt visible at once, in the status bar.
    const QString missing = runner.filePath("no-such-runner");
    qputenv("MALLOWBRINE_EX", missing.toUtf8());
    struct Case {
        bool build;
        Answer answer;
        bool starts;
        const char* fileAfter;
    } cases[] = {
        {false, Answer::No, false, "old"},     {false, Answer::Cancel, false, "old"},
        {false, Answer::Yes, true, "old+new"}, {true, Answer::No, false, "old"},
        {true, Answer::Cancel, false, "old"},  {true, Answer::Yes, true, "old+new"},
    };
    const QString script = scriptPath("job.qlavpas");
    // For each action, No and Cancel leave the file, the page and the runner alone. Yes saves
    // "old+new" and then tries the start, whose failure names the missing runner in one status
    // message.
    for (const Case& c : cases) {
        ASSERT_TRUE(mbtest::writeFile(script, "old"));
        auto page = open(script);
        page->OpenScriptFile(script);
        // append adds the text with no line break, so a save writes "old+new" and the page is
        // modified.
        controlOf(page)->append(QStringLiteral("+new"));
        prompts->statuses.clear();
        prompts->questions.clear();
        prompts->answers.push_back(c.answer);
        trigger(c.build ? CommandsDataModule()->actCompile : CommandsDataModule()->actScriptRun);
        EXPECT_EQ(prompts->questions.size(), 1u);
        ASSERT_EQ(prompts->statuses.size(), c.starts ? 1u : 0u) << c.build << static_cast<int>(c.answer);
        if (c.starts) {
            EXPECT_TRUE(prompts->statuses[0].contains(missing)) << prompts->statuses[0].toStdString();
        }
        EXPECT_EQ(mbtest::readFile(script), QByteArray(c.fileAfter));
        // A page stays modified exactly when nothing was saved.
        EXPECT_EQ(page->IsEditorModified(), !c.starts);
    }
}

TEST_F(RunBuild, AnUntitledPageIsSavedFirst) {
    mbtest::newEmptyScript(window->actFileNew);
    auto page = ActiveEditor();
    controlOf(page)->setText(QStringLiteral("begin end."));

    // Yes to saving, but then no name, so neither a file nor a start follows.
    prompts->answers.push_back(Answer::Yes);
    prompts->saveNames.push_back(std::nullopt); // the save dialog is cancelled
    trigger(CommandsDataModule()->actScriptRun);
    EXPECT_TRUE(page->GetEditorFileName().isEmpty());
    EXPECT_TRUE(page->IsEditorModified());

    const QString chosen = scriptPath("fresh.qlavpas");
    prompts->answers.push_back(Answer::Yes);
    prompts->saveNames.push_back(chosen);
    // Yes with a chosen name writes the page there and runs it under that path.
    trigger(CommandsDataModule()->actScriptRun);
    EXPECT_EQ(mbtest::readFile(chosen), QByteArray("begin end."));
    const QList<QStringList> seen = calls(1);
    ASSERT_EQ(seen.size(), 1); // the cancelled attempt started nothing
    EXPECT_EQ(seen[0], QStringList{chosen});
}

TEST_F(RunBuild, EmptyPagesCannotRunOrBuild) {
    const QString script = scriptPath("blank.qlavpas");
    // Line breaks alone count as empty, so both actions stay disabled.
    ASSERT_TRUE(mbtest::writeFile(script, "\n\n\n"));
    open(script);
    window->UpdateIdleState();
    EXPECT_FALSE(CommandsDataModule()->actScriptRun->isEnabled());
    EXPECT_FALSE(CommandsDataModule()->actCompile->isEnabled());
}
