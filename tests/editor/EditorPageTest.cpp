/*
 * GoogleTest cases for editor pages made by the editor factory: as tabs of a fresh tab widget, as
 * an MDI child, or borderless in a plain widget. The fixture reaches each page's text control
 * through TEditor's form and drives it as a user would. Dialogs are scripted through the base
 * fixture's prompts object: tests queue answers and save names before the call that asks, then
 * read the recorded questions, errors, statuses and save dialogs. Most tests call settle() after a
 * close before they check the editor count, the tabs or the active references. The cases cover
 * untitled numbering, pages kept after their close, the save question, encodings and marks, files
 * that cannot be text or cannot be saved over, highlighting, accessibility and how often the
 * control reports changes.
 */
#include "EditorTestSupport.h"

#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/core/EditorTexts.h"
#include "IDE/editor/BasicScriptLexer.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/search/SearchState.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTest>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mb;
using Answer = mb::Prompter::Answer;

namespace {

// Adds a fresh command module and tab widget to the base fixture for each test. Pages made through
// newPage become tabs of that widget, so tabTitles reads their titles in tab order.
class EditorPage : public mbtest::EditorFixture {
protected:
    // The base fixture is set up first. The command module and the tab host are then created anew,
    // so no recent-file entries and no tabs carry over from an earlier test.
    void SetUp() override {
        EditorFixture::SetUp();
        commands = std::make_unique<TCommandsDataModule>();
        tabs = std::make_unique<QTabWidget>();
    }
    // Runs in reverse order to SetUp: the widget the pages were created in goes first, then the
    // command module, and the base fixture last.
    void TearDown() override {
        tabs.reset();
        commands.reset();
        EditorFixture::TearDown();
    }

    // Asks the factory for a page inside the fixture's tab widget. If the factory returns none,
    // the EXPECT records a failure, and the pointer is still returned.
    std::shared_ptr<IEditor> newPage() {
        auto page = EditorFactory()->CreateTabEditor(tabs.get());
        EXPECT_TRUE(page);
        return page;
    }
    // Makes a tab page and loads path into it. Any exception from OpenScriptFile reaches the
    // caller, which is why the test of unreadable names uses newPage and its own try block.
    std::shared_ptr<IEditor> openPage(const QString& path) {
        auto page = newPage();
        page->OpenScriptFile(path);
        return page;
    }
    // Gives null for any IEditor that is not a TEditor. The helpers below dereference the result
    // without a check, so they need pages from this factory.
    static TEditor* editorOf(const std::shared_ptr<IEditor>& page) {
        return dynamic_cast<TEditor*>(page.get());
    }
    // The scintilla control kept as SynEditor on the page's form. Tests set and read the text, the
    // selection and the caret through it rather than through IEditor.
    static QsciScintilla* controlOf(const std::shared_ptr<IEditor>& page) {
        return editorOf(page)->form()->SynEditor;
    }
    // Inserts at the end of the last line (line lines()-1, column equal to that line's length), so
    // the text is added to what is there. For example, on a page holding "old", typing "+new"
    // leaves "old+new". The insert goes through the control, so it marks the page modified and
    // makes an undo step.
    static void type(const std::shared_ptr<IEditor>& page, const QString& text) {
        QsciScintilla* control = controlOf(page);
        control->insertAt(text, control->lines() - 1, control->text(control->lines() - 1).size());
    }
    QStringList tabTitles() const {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        return titles;
    }
    // Writes bytes under the name in the test folder and returns the full path. A failed write is
    // recorded as a failure but does not stop the test.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = scriptPath(name);
        EXPECT_TRUE(mbtest::writeFile(path, bytes));
        return path;
    }

    // Holds the recent-files list that closing a page updates, read through GetMRUEntry and
    // GetMRUEntries.
    std::unique_ptr<TCommandsDataModule> commands;
    // Host for tab pages. One test replaces it in the middle of the test so that each case starts
    // with no tabs.
    std::unique_ptr<QTabWidget> tabs;
};

} // namespace

// A new unnamed page takes the lowest number no page holds. After Untitled1 closes, the next page
// is Untitled1 again. Once Untitled2 is saved under a name, its number 2 is free while 3 and the
// reused 1 stay taken.
TEST_F(EditorPage, UntitledNumbersAreTheLowestFree) {
    tabs->show();
    auto first = newPage();
    auto second = newPage();
    auto third = newPage();
    EXPECT_EQ(tabTitles(), (QStringList{"Untitled1", "Untitled2", "Untitled3"}));

    first->CloseEditor();
    // The close is left to complete before the fourth page is numbered.
    settle();
    auto fourth = newPage();
    EXPECT_EQ(fourth->GetEditorTitle(), QStringLiteral("Untitled1"));

    // Saving Untitled2 under a name gives its number back.
    type(second, QStringLiteral("x"));
    // Queues the name the save dialog will return. The ASSERT only checks that some page's file
    // commands are active; SaveFileAs is then called on the second page itself.
    prompts->saveNames.push_back(scriptPath("named.qlavpas"));
    ASSERT_TRUE(ActiveFileCommands());
    std::dynamic_pointer_cast<IFileCommands>(second)->SaveFileAs();
    EXPECT_EQ(second->GetEditorTitle(), QStringLiteral("named.qlavpas"));
    EXPECT_EQ(newPage()->GetEditorTitle(), QStringLiteral("Untitled2"));
    // Tabs are appended in creation order, not number order, so the reused Untitled1 and Untitled2
    // come after Untitled3.
    EXPECT_EQ(tabTitles(), (QStringList{"named.qlavpas", "Untitled3", "Untitled1", "Untitled2"}));
}

// A page opened from a file takes an untitled number only when the tab widget is already shown.
// Shown, the file page holds 1 and the next new page gets Untitled2. Hidden, the file page holds
// -1 and the next page gets Untitled1.
TEST_F(EditorPage, AFilePageOpenedOnScreenHoldsANumber) {
    const QString file = write("a.qlavpas", "begin end.");
    struct Case {
        bool onScreen;
        const char* nextTitle;
    } cases[] = {{true, "Untitled2"}, {false, "Untitled1"}};
    for (const Case& c : cases) {
        // Each case starts from a new tab widget and command module, so pages and numbers from the
        // first case cannot carry into the second.
        tabs = std::make_unique<QTabWidget>();
        commands = std::make_unique<TCommandsDataModule>();
        if (c.onScreen)
            tabs->show();
        auto filePage = openPage(file);
        auto fresh = newPage();
        // The widget is shown only after both pages exist. In the hidden case the titles stay
        // a.qlavpas and Untitled1, so the number is settled when the page is created.
        tabs->show();
        EXPECT_EQ(tabTitles(), (QStringList{"a.qlavpas", QString::fromUtf8(c.nextTitle)})) << c.onScreen;
        // -1 is what untitledNumber reports for a page that holds no number.
        EXPECT_EQ(editorOf(filePage)->untitledNumber(), c.onScreen ? 1 : -1);
        filePage->CloseEditor();
        fresh->CloseEditor();
        settle();
    }
}

// References to a page, or to its command interfaces, stay usable after the page closes. Every
// query on them then answers false, AskSaveChanges answers true, GetCaretPoint answers (-1, -1),
// and every command does nothing.
TEST_F(EditorPage, AReferenceKeptPastTheCloseIsInert) {
    const QString file = write("kept.qlavpas", "text");
    auto editor = openPage(file);
    std::shared_ptr<IFileCommands> fileCmds = ActiveFileCommands();
    std::shared_ptr<IEditCommands> editCmds = ActiveEditCommands();
    std::shared_ptr<ISearchCommands> searchCmds = ActiveSearchCommands();
    // The active file commands are the page itself seen through another interface. After the
    // close, these three references point at the closed page.
    ASSERT_EQ(fileCmds.get(), dynamic_cast<IFileCommands*>(editor.get()));
    // A selection, a stored search text and a non-empty page make the sample queries true before
    // the close. The false answers later therefore come from the close and not from an empty page.
    controlOf(editor)->selectAll();
    searchState().searchText = QStringLiteral("t");
    ASSERT_TRUE(fileCmds->CanRunScript());
    ASSERT_TRUE(editCmds->CanCopyText());
    ASSERT_TRUE(searchCmds->CanFindForward());

    editor->CloseEditor();
    settle();
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 0);
    EXPECT_FALSE(ActiveEditor());
    EXPECT_FALSE(ActiveFileCommands());

    // Each query is evaluated once, here, into the table, so the loop only checks the stored
    // answers.
    const std::pair<const char*, bool> queries[] = {
        {"HasEditorForm", editor->HasEditorForm()},
        {"IsEditorModified", editor->IsEditorModified()},
        {"CanCloseScriptFile", fileCmds->CanCloseScriptFile()},
        {"CanSaveFile", fileCmds->CanSaveFile()},
        {"CanSaveFileAs", fileCmds->CanSaveFileAs()},
        {"CanRunScript", fileCmds->CanRunScript()},
        {"CanBuildScript", fileCmds->CanBuildScript()},
        {"CanPrintFile", fileCmds->CanPrintFile()},
        {"CanCopyText", editCmds->CanCopyText()},
        {"CanCutText", editCmds->CanCutText()},
        {"CanDeleteText", editCmds->CanDeleteText()},
        {"CanPasteText", editCmds->CanPasteText()},
        {"CanUndoEdit", editCmds->CanUndoEdit()},
        {"CanRedoEdit", editCmds->CanRedoEdit()},
        {"CanSelectAllText", editCmds->CanSelectAllText()},
        {"CanStartFind", searchCmds->CanStartFind()},
        {"CanFindForward", searchCmds->CanFindForward()},
        {"CanFindBackward", searchCmds->CanFindBackward()},
        {"CanStartReplace", searchCmds->CanStartReplace()},
    };
    for (const auto& [name, answer] : queries)
        EXPECT_FALSE(answer) << name;
    // AskSaveChanges reports true without asking, as the empty question list at the end confirms.
    EXPECT_TRUE(editor->AskSaveChanges());
    EXPECT_EQ(editor->GetCaretPoint(), QPoint(-1, -1));
    EXPECT_TRUE(editor->GetEditModeText().isEmpty());

    // Commands do nothing: no dialog, no question, no new page, no write.
    commands->RemoveMRUEntry(file);
    fileCmds->SaveFile();
    fileCmds->SaveFileAs();
    fileCmds->RunScript();
    fileCmds->BuildScript();
    fileCmds->CloseScriptFile();
    editor->CloseEditor();
    editor->ActivateEditor();
    editor->OpenScriptFile(file);
    editor->OpenAsUntitledCopy(file);
    editCmds->SelectAllText();
    editCmds->CutText();
    editCmds->PasteText();
    editCmds->UndoEdit();
    searchCmds->StartFind();
    // The file still holds its first bytes, so neither SaveFile nor SaveFileAs wrote to it.
    EXPECT_EQ(mbtest::readFile(file), QByteArray("text"));
    EXPECT_EQ(commands->GetMRUEntries(), 0);
    EXPECT_TRUE(prompts->questions.empty());
    EXPECT_TRUE(prompts->saveDialogs.empty());
    EXPECT_TRUE(prompts->statuses.empty());
}

// Closing a modified page asks one question. Yes saves and closes, No closes without saving, and
// Cancel keeps the page open and modified. fileAfter is the content expected on disk.
TEST_F(EditorPage, TheSaveQuestionDecidesTheClose) {
    struct Case {
        Answer answer;
        bool closes;
        const char* fileAfter;
    } cases[] = {
        {Answer::Yes, true, "old+new"},
        {Answer::No, true, "old"},
        {Answer::Cancel, false, "old"},
    };
    for (const Case& c : cases) {
        // The file is rewritten each round so every case starts from "old". Removing its entry and
        // adding another puts a different entry on top, so index 0 below shows the close moved the
        // file back up.
        const QString file = write("job.qlavpas", "old");
        commands->RemoveMRUEntry(file);
        commands->AddMRUEntry(QStringLiteral("/other"));
        auto page = openPage(file);
        type(page, QStringLiteral("+new"));
        ASSERT_TRUE(page->IsEditorModified());
        // Questions from earlier rounds are dropped, and the one queued answer is used by this
        // close.
        prompts->questions.clear();
        prompts->answers.push_back(c.answer);

        page->CloseEditor();
        settle();
        ASSERT_EQ(prompts->questions.size(), 1u);
        // The caption and the whole question text, with the file name in quotes, are compared
        // exactly.
        EXPECT_EQ(prompts->questions[0].caption, QStringLiteral("Mallowbrine Editor"));
        EXPECT_EQ(prompts->questions[0].text,
                  QStringLiteral("The text in the \"job.qlavpas\" file has changed.\n\n"
                                 "Do you want to save the modifications?"));
        EXPECT_EQ(page->HasEditorForm(), !c.closes) << static_cast<int>(c.answer);
        EXPECT_EQ(mbtest::readFile(file), QByteArray(c.fileAfter));
        // The file goes to the top of the recent files before the question, whatever the answer.
        EXPECT_EQ(commands->GetMRUEntry(0), file);
        // After Cancel the page is still open and modified. Answering No closes it, so the next
        // round starts with no editors.
        if (!c.closes) {
            EXPECT_TRUE(page->IsEditorModified());
            prompts->answers.push_back(Answer::No);
            page->CloseEditor();
            settle();
        }
        EXPECT_EQ(EditorFactory()->GetEditorCount(), 0);
    }
}

// A Cancel keeps the page and its title Untitled1, but gives its number back: a new page also gets
// Untitled1. Two pages then show the same title.
TEST_F(EditorPage, CancelKeepsThePageButItsNumberIsGivenBackOnce) {
    tabs->show();
    auto first = newPage();
    type(first, QStringLiteral("draft"));
    prompts->answers.push_back(Answer::Cancel);
    first->CloseEditor();
    settle();
    ASSERT_TRUE(first->HasEditorForm());
    EXPECT_EQ(first->GetEditorTitle(), QStringLiteral("Untitled1"));
    auto second = newPage();
    EXPECT_EQ(second->GetEditorTitle(), QStringLiteral("Untitled1")); // the released number is taken again

    // Asking the first page again does not free the number the second one holds.
    prompts->answers.push_back(Answer::Cancel);
    first->CloseEditor();
    auto third = newPage();
    EXPECT_EQ(third->GetEditorTitle(), QStringLiteral("Untitled2"));
    prompts->answers.push_back(Answer::No);
    first->CloseEditor();
    settle();
    EXPECT_FALSE(first->HasEditorForm());
}

// With no pages, CanCloseAllEditors answers true without asking. With three modified pages it asks
// the newest first and stops at the first Cancel, returning false. With three No answers it
// returns true but closes nothing.
TEST_F(EditorPage, CanCloseAllAsksNewestFirstAndStopsAtCancel) {
    EXPECT_TRUE(EditorFactory()->CanCloseAllEditors());
    EXPECT_TRUE(prompts->questions.empty());

    tabs->show();
    std::vector<std::shared_ptr<IEditor>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(newPage());
        type(pages.back(), QStringLiteral("text %1").arg(i));
    }
    prompts->answers.push_back(Answer::Cancel);
    EXPECT_FALSE(EditorFactory()->CanCloseAllEditors());
    ASSERT_EQ(prompts->questions.size(), 1u);
    EXPECT_TRUE(prompts->questions[0].text.contains(QStringLiteral("\"Untitled3\"")));

    prompts->questions.clear();
    prompts->answers = {Answer::No, Answer::No, Answer::No};
    EXPECT_TRUE(EditorFactory()->CanCloseAllEditors());
    ASSERT_EQ(prompts->questions.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(prompts->questions[i].text.contains(QStringLiteral("\"Untitled%1\"").arg(3 - i)));
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 3); // asking closes nothing

    EditorFactory()->CloseAllEditors(); // no further question
    settle();
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 0);
    // The count stays at three, so CloseAllEditors asked nothing more.
    EXPECT_EQ(prompts->questions.size(), 3u);
}

// The active editor and the three active command references all name the page whose tab is
// current. They follow setCurrentIndex, ignore a late deactivation, and do not change when
// keyboard focus leaves. After a close they move to the remaining page, and they are all empty
// once no page is left.
TEST_F(EditorPage, ActiveReferencesFollowTheCurrentTab) {
    tabs->show();
    auto a = newPage();
    auto b = newPage();
    // Each command interface is compared with the page cast to that interface, so all four
    // references must name the same object.
    auto isActive = [](const std::shared_ptr<IEditor>& page) {
        return ActiveEditor() == page &&
               ActiveEditCommands().get() == dynamic_cast<IEditCommands*>(page.get()) &&
               ActiveFileCommands().get() == dynamic_cast<IFileCommands*>(page.get()) &&
               ActiveSearchCommands().get() == dynamic_cast<ISearchCommands*>(page.get());
    };
    EXPECT_TRUE(isActive(b));
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(isActive(a));

    // A deactivation that arrives after the next page's activation leaves the references alone.
    tabs->setCurrentIndex(1);
    // Calling the form's deactivation directly on a, after b is already current, gives the late
    // notice described above. The references must stay on b.
    editorOf(a)->form()->SetActiveEditor(false);
    EXPECT_TRUE(isActive(b));

    // Keyboard focus moving elsewhere (a dialog) does not change the active page.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.setFocus();
    EXPECT_TRUE(isActive(b));

    // Closing the current page b hands every reference to a, the only page left.
    b->CloseEditor();
    settle();
    EXPECT_TRUE(isActive(a));
    a->CloseEditor();
    settle();
    EXPECT_FALSE(ActiveEditor());
    EXPECT_FALSE(ActiveEditCommands());
    EXPECT_FALSE(ActiveFileCommands());
    EXPECT_FALSE(ActiveSearchCommands());
}

// GetEditorAt indexes pages in the order they were opened. An index outside 0..count-1, such as 3
// or -1, yields null. Closing the first page shifts the others down by one.
TEST_F(EditorPage, PagesAreListedOldestFirst) {
    std::vector<QString> files;
    for (int i = 1; i <= 3; ++i) {
        files.push_back(write(QStringLiteral("p%1.qlavpas").arg(i), "x"));
        // The pointer openPage returns is dropped at once, yet the factory still lists all three
        // pages.
        openPage(files.back());
    }
    auto factory = EditorFactory();
    ASSERT_EQ(factory->GetEditorCount(), 3);
    EXPECT_EQ(factory->GetEditorAt(0)->GetEditorFileName(), files[0]);
    EXPECT_FALSE(factory->GetEditorAt(3));
    EXPECT_FALSE(factory->GetEditorAt(-1));
    factory->GetEditorAt(0)->CloseEditor();
    settle();
    ASSERT_EQ(factory->GetEditorCount(), 2);
    EXPECT_EQ(factory->GetEditorAt(0)->GetEditorFileName(), files[1]);
    EXPECT_EQ(factory->GetEditorAt(1)->GetEditorFileName(), files[2]);
}

// Run, build, find and replace are offered only when the text holds a character other than line
// breaks. "\n\n" and "\r\n\r\n" count as empty, while a single space or a tab counts as content.
// Find forward and backward also need a stored search text.
TEST_F(EditorPage, EmptyLinesAreEmptyABlankIsNot) {
    struct Case {
        const char* text;
        bool hasContent;
    } cases[] = {{"", false}, {"\n\n", false}, {"\n\n\n", false}, {"\r\n\r\n", false},
                 {" ", true}, {"\n \n", true}, {"x", true},       {"\n\n\t", true}};
    auto page = newPage();
    auto file = std::dynamic_pointer_cast<IFileCommands>(page);
    auto search = std::dynamic_pointer_cast<ISearchCommands>(page);
    for (const Case& c : cases) {
        // setText replaces the whole text, so the cases do not add up.
        controlOf(page)->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(file->CanRunScript(), c.hasContent) << '"' << c.text << '"';
        EXPECT_EQ(file->CanBuildScript(), c.hasContent) << '"' << c.text << '"';
        EXPECT_EQ(search->CanStartFind(), c.hasContent) << '"' << c.text << '"';
        EXPECT_EQ(search->CanStartReplace(), c.hasContent) << '"' << c.text << '"';
        EXPECT_FALSE(search->CanFindForward()); // no search text is stored yet
    }
    searchState().searchText = QStringLiteral("x");
    EXPECT_TRUE(search->CanFindForward());
    EXPECT_TRUE(search->CanFindBackward());
}

// A name with no file behind it opens an empty, unmodified page titled with the file name, and
// nothing is created on disk. The first SaveFile writes the file under that name.
TEST_F(EditorPage, AMissingFileOpensEmptyAndTheFirstSaveCreatesIt) {
    const QString file = scriptPath("new.qlavjs");
    auto page = openPage(file);
    EXPECT_EQ(page->GetEditorFileName(), file);
    EXPECT_EQ(page->GetEditorTitle(), QStringLiteral("new.qlavjs"));
    EXPECT_FALSE(page->IsEditorModified());
    EXPECT_TRUE(controlOf(page)->text().isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    type(page, QStringLiteral("var x = 1;"));
    std::dynamic_pointer_cast<IFileCommands>(page)->SaveFile();
    EXPECT_TRUE(prompts->saveDialogs.empty()); // a named page saves without a dialog
    EXPECT_EQ(mbtest::readFile(file), QByteArray("var x = 1;"));
    EXPECT_FALSE(page->IsEditorModified());
}

namespace {

// QStringEncoder with the WriteBom flag writes the byte-order mark before the text, so each UTF-16
// and UTF-32 case starts with its mark.
QByteArray encoded(QStringConverter::Encoding encoding, const QString& text) {
    return QStringEncoder(encoding, QStringConverter::Flag::WriteBom)(text);
}

} // namespace

// A page is saved in the encoding and with the mark it was read in, as the
// runner reads the file: a mark counts when the rest of the file is text in
// its encoding (so a Latin-1 file starting with "ÿþ" and of even length is
// UTF-16, and keeps every byte but those typed).
TEST_F(EditorPage, APageIsSavedInTheEncodingAndWithTheMarkItWasReadIn) {
    // The sample mixes ASCII, a character outside ASCII, one outside the Basic Multilingual Plane
    // and a CRLF ending, so a lost or changed encoding shows in the saved bytes.
    const QString text = QStringLiteral("ShowMessage('\u00E4\U0001F600');\r\n");
    // Each case gives the file name, its bytes on disk, the text the control must show, and the
    // expected bytes. The last case builds the expected bytes with an explicit length of 8, so the
    // final zero byte, which would end a C string, is kept.
    const struct {
        const char* name;
        QByteArray bytes;
        QString shown;
        QByteArray saved; // after "x" typed at the end
    } cases[] = {
        {"utf8.qlavpas", text.toUtf8(), text, (text + 'x').toUtf8()},
        {"mark.qlavpas", "\xEF\xBB\xBF" + text.toUtf8(), text, "\xEF\xBB\xBF" + (text + 'x').toUtf8()},
        {"utf16le.qlavpas", encoded(QStringConverter::Utf16LE, text), text,
         encoded(QStringConverter::Utf16LE, text + 'x')},
        {"utf16be.qlavpas", encoded(QStringConverter::Utf16BE, text), text,
         encoded(QStringConverter::Utf16BE, text + 'x')},
        {"utf32le.qlavpas", encoded(QStringConverter::Utf32LE, text), text,
         encoded(QStringConverter::Utf32LE, text + 'x')},
        {"latin1.txt",
         "\xFF\xFE"
         "caf\xE9",
         QStringLiteral("\u6163\uE966"),
         QByteArray("\xFF\xFE"
                    "caf\xE9x\0",
                    8)},
    };
    // Each file is opened and checked for its shown text, insert mode and an empty undo history.
    // Then "x" is typed at the end and the file saved; the bytes on disk, and those of a Save As
    // copy, must equal saved.
    for (const auto& c : cases) {
        const QString file = write(QString::fromLatin1(c.name), c.bytes);
        auto page = openPage(file);
        EXPECT_EQ(controlOf(page)->text(), c.shown) << c.name;
        EXPECT_EQ(page->GetEditModeText(), QStringLiteral("Insert")) << c.name;
        EXPECT_FALSE(std::dynamic_pointer_cast<IEditCommands>(page)->CanUndoEdit()); // loading is no edit
        type(page, QStringLiteral("x"));
        std::dynamic_pointer_cast<IFileCommands>(page)->SaveFile();
        // The recorded errors are joined into the failure message, so a refused save shows its
        // reason.
        EXPECT_TRUE(prompts->errors.isEmpty()) << c.name << prompts->errors.join('\n').toStdString();
        EXPECT_EQ(mbtest::readFile(file), c.saved) << c.name;

        // Save As keeps the page's encoding too.
        const QString copy = scriptPath(QStringLiteral("copy-") + QString::fromLatin1(c.name));
        prompts->saveNames.push_back(copy);
        std::dynamic_pointer_cast<IFileCommands>(page)->SaveFileAs();
        EXPECT_EQ(mbtest::readFile(copy), c.saved) << c.name;
        page->CloseEditor();
    }
}

// Bytes that only start like a mark, or are not valid in the encoding their
// mark names, are no text: read-only, shown as they are, never saved over.
TEST_F(EditorPage, AFileThatIsNotTextInTheEncodingOfItsMarkOpensReadOnly) {
    // Each case gives the fragment the single status on opening must contain. The arrays built
    // with explicit lengths keep their embedded zero bytes.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* status;
    } cases[] = {
        {"odd.txt", "\xFF\xFE caf\xE9s\n", "is not valid UTF-8 text"}, // Latin-1 "ÿþ", odd length
        {"half.txt",
         QByteArray("\xFF\xFE"
                    "a\0\x00\xD8"
                    "b\0",
                    8),
         "is not valid UTF-16 text"}, // a lone surrogate
        {"nul.txt", QByteArray("\xFE\xFF\0a\0\0", 6), "holds binary data"},
    };
    // A file refused as text shows one status, opens read only and cannot be saved. Save As onto
    // its own path reports one "is not saved over" error and leaves the bytes as they were.
    for (const auto& c : cases) {
        const QString file = write(QString::fromLatin1(c.name), c.bytes);
        // Each open reports its own status, so the list is emptied before every case.
        prompts->statuses.clear();
        auto page = openPage(file);
        EXPECT_EQ(page->GetEditModeText(), QStringLiteral("Read Only")) << c.name;
        ASSERT_EQ(prompts->statuses.size(), 1u) << c.name;
        EXPECT_TRUE(prompts->statuses[0].contains(QString::fromLatin1(c.status)))
            << prompts->statuses[0].toStdString();
        EXPECT_FALSE(std::dynamic_pointer_cast<IFileCommands>(page)->CanSaveFile()) << c.name;
        prompts->errors.clear();
        prompts->saveNames.push_back(file);
        std::dynamic_pointer_cast<IFileCommands>(page)->SaveFileAs();
        ASSERT_EQ(prompts->errors.size(), 1u) << c.name;
        EXPECT_TRUE(prompts->errors[0].contains(QStringLiteral("is not saved over"))) << c.name;
        EXPECT_EQ(mbtest::readFile(file), c.bytes) << c.name;
        page->CloseEditor();
    }
}

// A file whose bytes are not valid UTF-8 and carry no mark opens read only, and its status names
// the path. The text can be copied, but cutting, pasting, replacing and saving are not offered.
TEST_F(EditorPage, TextThatIsNotUtf8OpensReadOnlyAndIsNeverSavedOver) {
    const QByteArray bytes("program caf\xE9;\n");
    const QString file = write("latin1.qlavpas", bytes);
    auto page = openPage(file);
    auto fileCmds = std::dynamic_pointer_cast<IFileCommands>(page);
    auto editCmds = std::dynamic_pointer_cast<IEditCommands>(page);
    EXPECT_EQ(page->GetEditModeText(), QStringLiteral("Read Only"));
    ASSERT_EQ(prompts->statuses.size(), 1u);
    EXPECT_TRUE(prompts->statuses[0].contains(file));
    controlOf(page)->selectAll();
    EXPECT_TRUE(editCmds->CanCopyText());
    EXPECT_FALSE(editCmds->CanCutText());
    EXPECT_FALSE(editCmds->CanPasteText());
    EXPECT_FALSE(std::dynamic_pointer_cast<ISearchCommands>(page)->CanStartReplace());
    EXPECT_FALSE(fileCmds->CanSaveFile());

    // Save As onto the same file, under any of its names, is refused; onto
    // another name it writes the file's bytes.
    ASSERT_TRUE(QFile::link(file, scriptPath("link.qlavpas")));
    ASSERT_TRUE(QFile::link(files.path(), scriptPath("folder-link")));
    // Every name leads to the page's own file, so each is refused with one error, and both the
    // bytes and the page's file name stay unchanged.
    for (const QString& name : {file, scriptPath("link.qlavpas"), scriptPath("folder-link/latin1.qlavpas")}) {
        prompts->errors.clear();
        prompts->saveNames.push_back(name);
        fileCmds->SaveFileAs();
        ASSERT_EQ(prompts->errors.size(), 1u) << name.toStdString();
        EXPECT_TRUE(prompts->errors[0].contains(QStringLiteral("is not saved over"))) << name.toStdString();
        EXPECT_EQ(mbtest::readFile(file), bytes);
        EXPECT_EQ(page->GetEditorFileName(), file);
    }
    // A different name is accepted and receives the file's original bytes, not a re-encoding of
    // the text shown on the page.
    prompts->errors.clear();
    const QString copy = scriptPath("copy.qlavpas");
    prompts->saveNames.push_back(copy);
    fileCmds->SaveFileAs();
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_EQ(mbtest::readFile(copy), bytes);
    EXPECT_EQ(mbtest::readFile(file), bytes);
}

// Save As of a page whose file did not decode as text copies the file byte for byte, with no
// error, and leaves the source unchanged.
TEST_F(EditorPage, ACopyOfAFileThatIsNotTextKeepsEveryByte) {
    // Bytes no decoding keeps: invalid UTF-8 of several kinds, and NUL bytes
    // (a decoded text would end at the first).
    const QByteArray kinds[] = {
        QByteArray("caf\xE9 \xFF\xFE \xC3( \xED\xA0\x80 \xF4\x90\x80\x80 end\n"),
        QByteArray("MZ\0\0\x01line\nmore\0\xC3\xA4 tail", 22),
        QByteArray("\0", 1),
    };
    int n = 0;
    for (const QByteArray& bytes : kinds) {
        // The file and its copy share the index n, which is increased when the copy's name is
        // built: the first round uses data0.bin and copy0.bin.
        const QString file = write(QStringLiteral("data%1.bin").arg(n), bytes);
        const QString copy = scriptPath(QStringLiteral("copy%1.bin").arg(n++));
        auto page = openPage(file);
        prompts->errors.clear();
        prompts->saveNames.push_back(copy);
        std::dynamic_pointer_cast<IFileCommands>(page)->SaveFileAs();
        EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
        EXPECT_EQ(mbtest::readFile(copy), bytes) << n;
        EXPECT_EQ(mbtest::readFile(file), bytes) << n;
        page->CloseEditor();
    }
}

// Save As onto a named pipe, a socket, a folder, a device when one can be made, or a link to the
// pipe reports one error naming the kind. The target keeps its file type, and the page stays
// modified under its old name. A page whose own file has become a pipe is refused the same way by
// SaveFile.
TEST_F(EditorPage, SavingNeverWritesIntoOrOverWhatIsNotARegularFile) {
    const QString pipe = scriptPath("pipe.qlavpas");
    // Makes a named pipe that only the owner can read and write. A return of 0 means it was made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString socketPath = scriptPath("socket.qlavpas");
    // A UNIX-domain socket is bound at socketPath so that a socket file exists on disk. The code
    // only binds it, with no listen or accept.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // sun_path has a fixed size. The name must leave room for the closing zero, which the
    // zero-initialised address supplies after the memcpy.
    ASSERT_LT(static_cast<size_t>(socketName.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(), static_cast<size_t>(socketName.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    struct Case {
        QString path;
        const char* kind;
        // The file-type bits, st_mode & S_IFMT, that the target must still have after the refused
        // save.
        mode_t type;
    };
    const QString folder = scriptPath("folder.qlavpas");
    ASSERT_TRUE(QDir().mkdir(folder));
    std::vector<Case> cases = {
        {pipe, "a named pipe", S_IFIFO}, {socketPath, "a socket", S_IFSOCK}, {folder, "a folder", S_IFDIR}};
    // A device of our own where we may make one (as root): the null device, which a
    // write would feed and a rename would replace.
    const QString device = scriptPath("null.qlavpas");
    // mknod fails without the needed privilege, and then the device case is left out.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        cases.push_back({device, "a device", S_IFCHR});
    // A link to one of them names it too.
    ASSERT_TRUE(QFile::link(pipe, scriptPath("link.qlavpas")));
    cases.push_back({scriptPath("link.qlavpas"), "a named pipe", S_IFIFO});

    const QString file = write("job.qlavpas", "begin end.");
    // True when exactly one error was reported and it starts with the message naming the path and
    // the kind. For the pipe, that is Cannot save file "<path>". It is a named pipe, not a regular
    // file.
    auto refused = [&](const QString& path, const char* kind) {
        return prompts->errors.size() == 1 &&
               prompts->errors[0].startsWith(
                   QStringLiteral("Cannot save file \"%1\". It is %2, not a regular file").arg(path, kind));
    };
    for (const Case& c : cases) {
        // Each case opens a fresh page, types so there is something to save, and queues the target
        // as the Save As answer.
        auto page = openPage(file);
        prompts->errors.clear();
        type(page, QStringLiteral("x"));
        prompts->saveNames.push_back(c.path);
        std::dynamic_pointer_cast<IFileCommands>(page)->SaveFileAs();
        EXPECT_TRUE(refused(c.path, c.kind)) << prompts->errors.join('\n').toStdString();
        // stat follows links, so for the link case it reports the pipe's type, S_IFIFO, which that
        // case expects.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.path.toStdString();
        EXPECT_TRUE(page->IsEditorModified());
        EXPECT_EQ(page->GetEditorFileName(), file); // a refused name is not taken
        // Clearing the modified flag keeps the close from asking the save question.
        controlOf(page)->setModified(false);
        page->CloseEditor();
        settle();
    }
    EXPECT_EQ(mbtest::readFile(file), QByteArray("begin end."));

    // A page whose file has become a pipe meanwhile.
    auto page = openPage(file);
    prompts->errors.clear();
    type(page, QStringLiteral("x"));
    // The file is replaced by a pipe at the same path while the page is open, so SaveFile to the
    // page's own name meets a pipe.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    std::dynamic_pointer_cast<IFileCommands>(page)->SaveFile();
    EXPECT_TRUE(refused(file, "a named pipe")) << prompts->errors.join('\n').toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(page->IsEditorModified());
    controlOf(page)->setModified(false);
    ::close(listener);
}

// Save As onto a file open in another page is refused under every name that reaches it: the path
// itself, a path through a linked folder, a symbolic link, and a hard link. The hard link shares
// the file's inode, not its path. The held file and the saving page stay as they were.
TEST_F(EditorPage, SaveAsOntoAFileAnotherPageHoldsIsRefused) {
    ASSERT_TRUE(QDir().mkpath(scriptPath("real")));
    const QString held = write("real/held.qlavpas", "held");
    ASSERT_TRUE(QFile::link(scriptPath("real"), scriptPath("linked")));
    ASSERT_TRUE(QFile::link(held, scriptPath("symlink.qlavpas")));
    // ::link makes a hard link, a second directory entry for the same file.
    ASSERT_EQ(::link(QFile::encodeName(held).constData(),
                     QFile::encodeName(scriptPath("hard.qlavpas")).constData()),
              0);
    auto holder = openPage(held);
    const QString mine = write("mine.qlavpas", "mine");
    auto page = openPage(mine);
    type(page, QStringLiteral("+"));

    for (const QString& name : {held, scriptPath("linked/held.qlavpas"), scriptPath("symlink.qlavpas"),
                                scriptPath("hard.qlavpas")}) {
        prompts->errors.clear();
        prompts->saveNames.push_back(name);
        std::dynamic_pointer_cast<IFileCommands>(page)->SaveFileAs();
        ASSERT_EQ(prompts->errors.size(), 1u) << name.toStdString();
        EXPECT_TRUE(prompts->errors[0].startsWith(QStringLiteral("Cannot save file \"%1\". It is open in "
                                                                 "another page")
                                                      .arg(name)))
            << prompts->errors[0].toStdString();
        EXPECT_EQ(page->GetEditorFileName(), mine);
        EXPECT_TRUE(page->IsEditorModified());
        EXPECT_EQ(mbtest::readFile(held), QByteArray("held"));
    }

    // A page saved under another name of its own file is still the one page.
    ASSERT_TRUE(QFile::link(mine, scriptPath("mine-link.qlavpas")));
    prompts->errors.clear();
    prompts->saveNames.push_back(scriptPath("mine-link.qlavpas"));
    std::dynamic_pointer_cast<IFileCommands>(page)->SaveFileAs();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    // Saving through the link writes to mine itself, so its bytes become the typed result, mine
    // followed by +.
    EXPECT_EQ(mbtest::readFile(mine), QByteArray("mine+"));
}

// A name that cannot be read makes OpenScriptFile throw runtime_error with its reason, and the
// page keeps an empty file name. A name with nothing behind it, missing or a dangling link, opens
// as an empty page under that name.
TEST_F(EditorPage, AFileThatCannotBeReadLeavesTheNameAsItWas) {
    // A loop of links is no missing file (that would open as a new, empty
    // page whose saving fails): it is refused with the reason.
    ASSERT_TRUE(QFile::link(scriptPath("loop2.qlavpas"), scriptPath("loop1.qlavpas")));
    ASSERT_TRUE(QFile::link(scriptPath("loop1.qlavpas"), scriptPath("loop2.qlavpas")));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{files.path(), "It is a folder"},
                 {scriptPath("loop1.qlavpas"), "symbolic links"},
                 {scriptPath("loop1.qlavpas/x.qlavpas"), "symbolic links"}};
    for (const auto& c : cases) {
        auto page = newPage();
        // OpenScriptFile must throw here. Reaching ADD_FAILURE means the name was opened.
        try {
            page->OpenScriptFile(c.path);
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.reason))) << e.what();
        }
        EXPECT_TRUE(page->GetEditorFileName().isEmpty()) << c.path.toStdString();
        page->CloseEditor();
    }
    // Where nothing is (no file, or a link to none) a new page takes the name.
    ASSERT_TRUE(QFile::link(scriptPath("gone.qlavpas"), scriptPath("dangling.qlavpas")));
    for (const QString& path : {scriptPath("new.qlavpas"), scriptPath("dangling.qlavpas")}) {
        auto page = newPage();
        page->OpenScriptFile(path);
        EXPECT_EQ(page->GetEditorFileName(), path);
        EXPECT_TRUE(controlOf(page)->text().isEmpty());
        page->CloseEditor();
    }
}

// The lexer is chosen from the file extension, regardless of case, as the upper-case JS name
// shows. Unknown or missing extensions give no lexer. Each lexer has the same default paper
// colour, and the BasicScript lexer's colours, keywords and styling are checked on a sample.
TEST_F(EditorPage, TheHighlighterFollowsTheFileName) {
    struct Case {
        const char* file;
        const char* language; // empty: none
        const char* lexer;
    } cases[] = {
        {"a.qlavpas", "Pascal", "pascal"},
        {"b.QLAVJS", "JavaScript", "cpp"},
        {"c.qlavcpp", "C++", "cpp"},
        {"d.qlavbas", "BasicScript", "vbscript"},
        {"notes.txt", "", ""},
        {"noext", "", ""},
    };
    for (const Case& c : cases) {
        auto page = openPage(write(QString::fromUtf8(c.file), "x"));
        QsciLexer* lexer = controlOf(page)->lexer();
        // A missing lexer is compared as an empty string, matching the empty language and lexer
        // names in the table.
        EXPECT_EQ(lexer ? QString::fromUtf8(lexer->language()) : QString(), QString::fromUtf8(c.language))
            << c.file;
        EXPECT_EQ(lexer ? QString::fromUtf8(lexer->lexer()) : QString(), QString::fromUtf8(c.lexer))
            << c.file;
        if (lexer) {
            EXPECT_EQ(lexer->defaultPaper(), QColor(250, 250, 250)) << c.file;
        }
        page->CloseEditor();
    }
    // In the sample, D is at position 0 and the quote that starts the remark is at 6, so position
    // 7 falls inside the remark.
    auto basic = openPage(write("e.qlavbas", "Dim x ' note\nx = \"s\" + 12"));
    auto* lexer = qobject_cast<BasicScriptLexer*>(controlOf(basic)->lexer());
    ASSERT_TRUE(lexer);
    EXPECT_EQ(lexer->color(BasicScriptLexer::Comment), QColor(0, 128, 0));
    EXPECT_EQ(lexer->color(BasicScriptLexer::Keyword), QColor(0, 0, 128));
    EXPECT_EQ(lexer->color(BasicScriptLexer::Number), QColor(255, 0, 255));
    EXPECT_EQ(lexer->color(BasicScriptLexer::String), QColor(0, 0, 255));
    EXPECT_TRUE(QString::fromUtf8(lexer->keywords(1)).split(' ').contains(QStringLiteral("wend")));
    // The lexer styles the text: "Dim" is a keyword and the remark a comment.
    QsciScintilla* control = controlOf(basic);
    // start and end are typed to pick the SendScintilla form taking an unsigned long and a long.
    // SCI_COLOURISE from 0 to -1 styles the whole text at once, -1 meaning the end of the text.
    const unsigned long start = 0;
    const long end = -1;
    control->SendScintilla(QsciScintillaBase::SCI_COLOURISE, start, end);
    EXPECT_EQ(control->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start), BasicScriptLexer::Keyword);
    EXPECT_EQ(control->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 7UL), BasicScriptLexer::Comment);
}

// An untitled copy of a template keeps its text and lexer, has no name and is marked modified. Its
// first save opens a dialog with the language's filter and extension and no name, and a name typed
// without an extension gets that extension. Save As of a named page starts in its folder, and
// saving under another extension switches the lexer.
TEST_F(EditorPage, SaveAsOffersTheLanguageAndItsExtension) {
    const QString templ = write("template.qlavpas", "begin\nend.\n");
    auto page = newPage();
    page->OpenAsUntitledCopy(templ);
    EXPECT_TRUE(page->GetEditorFileName().isEmpty());
    EXPECT_TRUE(page->IsEditorModified());
    EXPECT_EQ(controlOf(page)->text(), QStringLiteral("begin\nend.\n"));
    ASSERT_TRUE(controlOf(page)->lexer());
    EXPECT_EQ(QString::fromUtf8(controlOf(page)->lexer()->language()), QStringLiteral("Pascal"));

    // A name typed without extension takes the language's script extension.
    prompts->saveNames.push_back(scriptPath("job"));
    std::dynamic_pointer_cast<IFileCommands>(page)->SaveFile();
    ASSERT_EQ(prompts->saveDialogs.size(), 1u);
    EXPECT_EQ(prompts->saveDialogs[0].filter, QStringLiteral("Mallowbrine PascalScript (*.qlavpas)"));
    EXPECT_EQ(prompts->saveDialogs[0].defaultSuffix, QStringLiteral(".qlavpas"));
    EXPECT_TRUE(prompts->saveDialogs[0].fileName.isEmpty());
    EXPECT_EQ(page->GetEditorFileName(), scriptPath("job.qlavpas"));
    EXPECT_EQ(mbtest::readFile(scriptPath("job.qlavpas")), QByteArray("begin\nend.\n"));
    EXPECT_EQ(mbtest::readFile(templ), QByteArray("begin\nend.\n")); // the template stays

    // Without a highlighter the dialog offers all files and keeps the last extension.
    auto plain = newPage();
    type(plain, QStringLiteral("x"));
    // nullopt is the answer of a cancelled dialog.
    prompts->saveNames.push_back(std::nullopt);
    std::dynamic_pointer_cast<IFileCommands>(plain)->SaveFileAs();
    ASSERT_EQ(prompts->saveDialogs.size(), 2u);
    EXPECT_EQ(prompts->saveDialogs[1].filter, QStringLiteral("All files (*)"));
    EXPECT_EQ(prompts->saveDialogs[1].defaultSuffix, QStringLiteral(".qlavpas"));
    EXPECT_TRUE(plain->GetEditorFileName().isEmpty()); // cancelled: nothing changed
    EXPECT_TRUE(plain->IsEditorModified());

    // Saving a named page under another name starts the dialog in its folder.
    prompts->saveNames.push_back(scriptPath("other.qlavjs"));
    std::dynamic_pointer_cast<IFileCommands>(page)->SaveFileAs();
    // saveDialogs[2] is the third dialog in this test. The name other.qlavjs then switches the
    // page's lexer to JavaScript.
    EXPECT_EQ(prompts->saveDialogs[2].folder, files.path());
    EXPECT_EQ(prompts->saveDialogs[2].fileName, QStringLiteral("job.qlavpas"));
    EXPECT_EQ(QString::fromUtf8(controlOf(page)->lexer()->language()), QStringLiteral("JavaScript"));
}

// A save that fails, here because the file's folder was removed after the page opened, reports one
// error that starts with the path. The close answered Yes then does not close: the page stays
// open, modified and savable.
TEST_F(EditorPage, AFailedSaveKeepsThePageModifiedAndOpen) {
    const QString folder = scriptPath("gone");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/s.qlavpas");
    ASSERT_TRUE(mbtest::writeFile(file, "x"));
    auto page = openPage(file);
    type(page, QStringLiteral("y"));
    ASSERT_TRUE(QDir(folder).removeRecursively());

    prompts->answers.push_back(Answer::Yes);
    page->CloseEditor();
    settle();
    ASSERT_EQ(prompts->errors.size(), 1u);
    EXPECT_TRUE(prompts->errors[0].startsWith(QStringLiteral("Cannot save file \"") + file));
    EXPECT_TRUE(page->HasEditorForm());
    EXPECT_TRUE(page->IsEditorModified());
    EXPECT_TRUE(std::dynamic_pointer_cast<IFileCommands>(page)->CanSaveFile());
}

// Worked through the control: type "hello world", select all and cut, which empties the page.
// Paste twice to get "hello worldhello world", then undo and redo, which give it back. Deleting
// the selection from column 0 to 6 removes "hello ", leaving "worldhello world".
TEST_F(EditorPage, EditCommandsWorkOnTheControl) {
    auto page = newPage();
    auto edit = std::dynamic_pointer_cast<IEditCommands>(page);
    EXPECT_TRUE(edit->CanSelectAllText());
    EXPECT_FALSE(edit->CanCopyText());
    EXPECT_FALSE(edit->CanUndoEdit());
    type(page, QStringLiteral("hello world"));
    EXPECT_TRUE(edit->CanUndoEdit());
    edit->SelectAllText();
    EXPECT_TRUE(edit->CanCopyText());
    EXPECT_TRUE(edit->CanCutText());
    EXPECT_TRUE(edit->CanDeleteText());
    edit->CutText();
    EXPECT_TRUE(controlOf(page)->text().isEmpty());
    EXPECT_FALSE(edit->CanCopyText());
    EXPECT_TRUE(edit->CanPasteText());
    edit->PasteText();
    edit->PasteText();
    EXPECT_EQ(controlOf(page)->text(), QStringLiteral("hello worldhello world"));
    edit->UndoEdit();
    EXPECT_TRUE(edit->CanRedoEdit());
    edit->RedoEdit();
    EXPECT_EQ(controlOf(page)->text(), QStringLiteral("hello worldhello world"));
    controlOf(page)->setSelection(0, 0, 0, 6);
    edit->DeleteText();
    EXPECT_EQ(controlOf(page)->text(), QStringLiteral("worldhello world"));

    controlOf(page)->setCursorPosition(0, 3);
    EXPECT_EQ(page->GetCaretPoint(), QPoint(4, 1));
    EXPECT_EQ(page->GetEditModeText(), QStringLiteral("Insert"));
    controlOf(page)->setOverwriteMode(true);
    EXPECT_EQ(page->GetEditModeText(), QStringLiteral("Overwrite"));
}

// While no screen reader listens the text control answers with a plain
// accessible widget; one that starts listening gets the control's text
// interface, for pages already open and for new ones, and the plain widget
// comes back when it stops.
TEST_F(EditorPage, TheTextInterfaceIsThereWhenAScreenReaderListens) {
    // No screen reader is active at the start, so the control answers with its plain accessible
    // widget.
    ASSERT_FALSE(QAccessible::isActive());
    // Looks up the control's accessible interface and returns its text interface, or null when it
    // has none. The interface must exist and be valid in either case.
    auto textOf = [](QsciScintilla* control) -> QAccessibleTextInterface* {
        QAccessibleInterface* widget = QAccessible::queryAccessibleInterface(control);
        EXPECT_TRUE(widget && widget->isValid());
        return widget ? widget->textInterface() : nullptr;
    };
    auto open = newPage();
    QsciScintilla* control = controlOf(open);
    control->setText(QStringLiteral("Größe\nzwei"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->role(), QAccessible::EditableText);
    EXPECT_EQ(textOf(control), nullptr);

    // Turns accessibility on for the enclosing scope and off when the scope ends, even when an
    // ASSERT inside returns early, so later tests start with it off.
    struct Listening {
        Listening() { QAccessible::setActive(true); }
        ~Listening() { QAccessible::setActive(false); }
    };
    {
        Listening screenReader;
        QAccessibleTextInterface* text = textOf(control);
        ASSERT_NE(text, nullptr);
        // Reading the whole text through the interface, up to characterCount, must give the
        // control's text, including the non-ASCII characters.
        EXPECT_EQ(text->text(0, text->characterCount()), control->text());
        auto opened = newPage();
        EXPECT_NE(textOf(controlOf(opened)), nullptr);
    }
    EXPECT_EQ(textOf(control), nullptr);
}

// A page can also be an MDI child window, titled with its untitled name followed by " - Editor"
// and active at once. It can also be borderless inside a plain widget, made active through
// ActivateEditor. The factory counts both, and closing them removes the subwindow and leaves no
// active editor.
TEST_F(EditorPage, ChildWindowAndBorderlessPages) {
    QMdiArea area;
    area.show();
    auto child = EditorFactory()->CreateMdiChildEditor(&area);
    ASSERT_TRUE(child);
    ASSERT_TRUE(area.activeSubWindow());
    EXPECT_EQ(area.activeSubWindow()->windowTitle(), QStringLiteral("Untitled1 - Editor"));
    EXPECT_EQ(ActiveEditor(), child);

    QWidget holder;
    holder.show();
    auto borderless = EditorFactory()->CreateBorderlessEditor(&holder);
    ASSERT_TRUE(borderless);
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 2);
    borderless->ActivateEditor();
    EXPECT_EQ(ActiveEditor(), borderless);

    child->CloseEditor();
    borderless->CloseEditor();
    settle();
    EXPECT_EQ(EditorFactory()->GetEditorCount(), 0);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(ActiveEditor());
}

// On a 3000-line file, each block-wide step is checked. These are indent, unindent, undo and redo
// by menu and by key, typing at the end, and Backspace. After each, the text must match and no
// SCN_MODIFIED signal with an insert or delete flag may arrive, while textChanged fires at least
// once. Deleting everything and undoing it must change linesChanged once each and switch
// CanRunScript.
TEST_F(EditorPage, KeysThatChangeEveryLineOfABlockSendOneNoticeOfTheChange) {
    // Each notice of a single change costs the control a count of the text up
    // to it: a change per line of a large block would cost its square.
    const int lineCount = 3000;
    QString original;
    for (int i = 0; i < lineCount; ++i)
        original += QStringLiteral("  Line(%1, 'caf\u00e9 \u65e5\u672c');\n").arg(i);
    const QString file = write("block.qlavpas", original.toUtf8());
    auto page = openPage(file);
    auto edit = std::dynamic_pointer_cast<IEditCommands>(page);
    QsciScintilla* control = controlOf(page);
    int notices = 0;
    int textChanges = 0;
    int lineChanges = 0;
    // Counts only modification notices carrying an insert or delete flag. Other kinds, such as
    // style changes, are not counted.
    QObject::connect(control, &QsciScintillaBase::SCN_MODIFIED, control,
                     [&](int, int type, const char*, int, int, int, int, int, int, int) {
                         if (type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT))
                             ++notices;
                     });
    QObject::connect(control, &QsciScintilla::textChanged, control, [&] { ++textChanges; });
    QObject::connect(control, &QsciScintilla::linesChanged, control, [&] { ++lineChanges; });
    // Checks the counters for one step and then resets all three, so each step is judged on its
    // own.
    auto heard = [&](const char* what) {
        EXPECT_EQ(notices, 0) << what;
        EXPECT_GE(textChanges, 1) << what;
        notices = textChanges = lineChanges = 0;
    };
    // The indent that Tab adds is indentationWidth, or tabWidth when that is 0. With
    // indentationWidth 0 and tabWidth 4, for example, each line gains four spaces.
    const int width = control->indentationWidth() ? control->indentationWidth() : control->tabWidth();
    QString indented;
    // SkipEmptyParts drops the empty piece after the final newline, so each of the 3000 lines gets
    // its indent and newline back, with no indented empty line added.
    for (const QString& line : original.split(u'\n', Qt::SkipEmptyParts))
        indented += QString(width, u' ') + line + u'\n';

    struct Step {
        const char* what;
        std::function<void()> act;
        QString expected;
    };
    const std::vector<Step> steps = {
        {"Tab",
         [&] {
             control->selectAll();
             QTest::keyClick(control, Qt::Key_Tab);
         },
         indented},
        {"Edit > Undo", [&] { edit->UndoEdit(); }, original},
        {"Edit > Redo", [&] { edit->RedoEdit(); }, indented},
        {"Ctrl+Z", [&] { QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier); }, original},
        {"Ctrl+Y", [&] { QTest::keyClick(control, Qt::Key_Y, Qt::ControlModifier); }, indented},
        {"Shift+Tab",
         [&] {
             control->selectAll();
             QTest::keyClick(control, Qt::Key_Backtab, Qt::ShiftModifier);
         },
         original},
        // A key typed at the end costs no count of the page before it.
        {"typing at the end",
         [&] {
             // Line lineCount, here 3000, is the empty last line after the final newline, so the
             // keys are typed at the very end of the text.
             control->setCursorPosition(lineCount, 0);
             QTest::keyClicks(control, QStringLiteral("end."));
         },
         original + QStringLiteral("end.")},
        {"Backspace", [&] { QTest::keyClick(control, Qt::Key_Backspace); }, original + QStringLiteral("end")},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(control->text(), step.expected) << step.what;
        heard(step.what);
    }
    // The typing goes (it and its Backspace may be one step).
    for (int i = 0; i < 2 && control->text() != original; ++i)
        edit->UndoEdit();
    EXPECT_EQ(control->text(), original);
    // The counters are reset so that the checks below count only the Delete and its undo.
    notices = textChanges = lineChanges = 0;

    // What the page keeps of its text follows: the number of lines (the
    // gutter), and whether there is a script at all.
    control->selectAll();
    QTest::keyClick(control, Qt::Key_Delete);
    EXPECT_TRUE(control->text().isEmpty());
    // Removing all 3000 lines is one linesChanged signal, and the undo that restores them is one
    // more.
    EXPECT_EQ(lineChanges, 1);
    EXPECT_FALSE(std::dynamic_pointer_cast<IFileCommands>(page)->CanRunScript());
    heard("Delete");
    edit->UndoEdit();
    EXPECT_EQ(control->text(), original);
    EXPECT_EQ(lineChanges, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<IFileCommands>(page)->CanRunScript());
    heard("undo of Delete");
    controlOf(page)->setModified(false);
}
