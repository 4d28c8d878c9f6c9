// The three wizards offscreen, run from the main window's commands as a user
// runs them: the page each one fills, and what each leaves on disk.
#include "DialogDriver.h"
#include "EditorTestSupport.h"

#include "IDE/core/TestCaseBuilder.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/profiles/TPMDlg.h"
#include "IDE/window/TWorkbookMainForm.h"
#include "IDE/wizards/TBuilderWiz.h"
#include "IDE/wizards/TImpWizDlg.h"
#include "IDE/wizards/TNewWizDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

using namespace mb;

namespace {

// Builds on EditorFixture, whose data folder serves here as the template root. Its prompts object
// supplies scripted answers, such as the file names queued in openNames for Browse buttons.
class Wizards : public mbtest::EditorFixture {
protected:
    // The main window is destroyed first, while the fixture's state is still in place.
    void TearDown() override {
        window.reset();
        EditorFixture::TearDown();
    }
    // Each test writes its files first and only then creates and shows a fresh main window.
    TWorkbookMainForm& start() {
        window = std::make_unique<TWorkbookMainForm>();
        window->show();
        return *window;
    }
    // The Templates folder inside the data folder, the location the core test shows taking
    // precedence.
    QString templates() const { return data.path() + QStringLiteral("/Templates"); }
    // Parent folders are created first, so names such as "sub/A.qlavpas" work. An ASSERT inside
    // this void helper only leaves the helper, not the test.
    void putTemplate(const QString& name, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(templates() + u'/' + name).path()));
        ASSERT_TRUE(mbtest::writeFile(templates() + u'/' + name, text));
    }
    // The page must be a TEditor; its form's SynEditor holds the page text.
    static QsciScintilla* controlOf(const std::shared_ptr<IEditor>& page) {
        return dynamic_cast<TEditor*>(page.get())->form()->SynEditor;
    }
    // Records a failure when the page has no highlighter and then answers Pascal, so the caller's
    // comparison still runs.
    static HighlighterKind languageOf(const std::shared_ptr<IEditor>& page) {
        const HighlighterInfo* h = dynamic_cast<TEditor*>(page.get())->form()->highlighter();
        EXPECT_TRUE(h);
        return h ? h->kind : HighlighterKind::Pascal;
    }
    static QStringList items(QListWidget* list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    std::unique_ptr<TWorkbookMainForm> window;
};

} // namespace

TEST_F(Wizards, TheProfileManagerOpensModally) {
    start();
    bool modal = false;
    // whenShown runs the callback once the dialog appears. Modality can only be read there, and
    // the callback must close the dialog so that trigger() returns.
    mbtest::whenShown<TPMDlg>("TPMDlg", [&](TPMDlg* pm) {
        modal = pm->isModal();
        pm->Button1->click();
    });
    window->actViewPM->trigger();
    EXPECT_TRUE(modal);
}

TEST_F(Wizards, ImportGivesAModifiedUntitledPageAndLeavesNoFile) {
    const QString batch = scriptPath("get.ftp");
    // The batch starts with a byte-order mark and uses CRLF line ends, so the page text shows that
    // both are handled on reading.
    ASSERT_TRUE(mbtest::writeFile(batch, "\xEF\xBB\xBFopen Files.Example:2121\r\nJoe\r\np'w\r\ncd Pub\r\n"
                                         "lcd \\data\r\nprompt\r\nmget *.TXT\r\nbye\r\n"));
    start();
    QString preview;
    mbtest::whenShown<TImpWizDlg>("TImpWizDlg", [&](TImpWizDlg* w) {
        EXPECT_EQ(w->windowTitle(), "Import a FTP script...");
        EXPECT_EQ(w->cbLang->currentText(), "DOS FTP Batch Script");
        EXPECT_FALSE(w->btnImport->isEnabled());
        EXPECT_FALSE(w->btnOK->isEnabled());
        // A name of only spaces keeps Import disabled.
        w->edFilename->setText("   ");
        EXPECT_FALSE(w->btnImport->isEnabled());
        // The queued name answers the Browse button's file prompt.
        prompts->openNames.push_back(batch);
        w->findChild<QAbstractButton*>("btnBrowse")->click();
        EXPECT_EQ(w->edFilename->text(), batch);
        EXPECT_TRUE(w->btnImport->isEnabled());
        w->btnImport->click();
        preview = w->PEdit->text();
        EXPECT_TRUE(w->PEdit->isReadOnly());
        ASSERT_TRUE(w->btnOK->isEnabled());
        w->btnOK->click();
    });
    window->actNewImport->trigger();

    auto page = ActiveEditor();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->GetEditorFileName().isEmpty());
    EXPECT_TRUE(page->IsEditorModified());
    EXPECT_EQ(window->pctrlMain->tabText(0), "Untitled1");
    const QString text = controlOf(page)->text();
    // The page receives exactly the text shown in the read-only preview.
    EXPECT_EQ(text, preview);
    EXPECT_TRUE(text.startsWith("// This script was imported from the following DOS FTP batch script:\n// " +
                                batch + "\n"));
    EXPECT_TRUE(text.contains("    Cli.ServerAddr := 'Files.Example';\n    Cli.ServerPort := 2121;\n"
                              "    Cli.Username := 'Joe';\n    Cli.Password := 'p''w';\n"));
    EXPECT_EQ(text.count("Cli.Download("), 1);
    // Only one download appears. "lcd \data" resolves against the default "C:\" drive.
    EXPECT_TRUE(text.contains("      Cli.Download('/Pub/*.TXT', 'C:\\data\\', false, feaOverwrite);\n"));
    EXPECT_EQ(languageOf(page), HighlighterKind::Pascal);
    // After OK no LastImport file remains, although the next test shows one exists while the
    // wizard is open.
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/LastImport.qlavpas"));
}

TEST_F(Wizards, ImportOfAnEmptyFileWarnsAndACancelledImportLeavesNothing) {
    const QString empty = scriptPath("empty.ftp");
    const QString good = scriptPath("good.ftp");
    ASSERT_TRUE(mbtest::writeFile(empty, " \r\n\r\n"));
    ASSERT_TRUE(mbtest::writeFile(good, "open h\nu\np\n"));
    start();
    mbtest::whenShown<TImpWizDlg>("TImpWizDlg", [&](TImpWizDlg* w) {
        w->edFilename->setText(empty);
        w->btnImport->click();
        // An empty file raises one warning, clears the name field and keeps OK disabled.
        EXPECT_EQ(prompts->warnings.size(), 1);
        EXPECT_TRUE(w->edFilename->text().isEmpty());
        EXPECT_FALSE(w->btnOK->isEnabled());
        // A file that cannot be read is reported; the wizard stays.
        w->edFilename->setText(scriptPath("missing.ftp"));
        w->btnImport->click();
        EXPECT_EQ(prompts->errors.size(), 1);
        EXPECT_TRUE(w->isVisible());
        w->edFilename->setText(good);
        w->btnImport->click();
        EXPECT_TRUE(w->btnOK->isEnabled());
        // A successful import writes LastImport in the data folder. Cancelling removes it again,
        // as checked after the wizard closes.
        EXPECT_TRUE(QFileInfo::exists(data.path() + "/LastImport.qlavpas"));
        EXPECT_TRUE(w->btnCancel->isVisible());
        w->btnCancel->click();
    });
    window->actNewImport->trigger();
    auto page = ActiveEditor();
    ASSERT_TRUE(page);
    // Cancel still leaves a page, but it is empty and unmodified.
    EXPECT_FALSE(page->IsEditorModified());
    EXPECT_TRUE(controlOf(page)->text().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/LastImport.qlavpas"));
}

TEST_F(Wizards, TemplateWizardListsTheLanguagesTemplatesAndKeepsTheFile) {
    putTemplate("b.qlavpas", "begin end.");
    putTemplate("sub/A.qlavpas", "// A\nbegin end.");
    putTemplate("job.qlavjs", "Log(\"js\");\n");
    start();
    mbtest::whenShown<TNewWizDlg>("TNewWizDlg", [&](TNewWizDlg* w) {
        EXPECT_EQ(w->windowTitle(), "Create a new Script from Template...");
        QStringList languages;
        for (int i = 0; i < w->cbLang->count(); ++i)
            languages << w->cbLang->itemText(i);
        EXPECT_EQ(languages, (QStringList{"PascalScript", "JavaScript", "C++Script", "BasicScript"}));
        // Only templates of the selected language are listed, by file name without their subfolder
        // and sorted by name. No template is selected at first, so OK is disabled.
        EXPECT_EQ(items(w->lbTpl), (QStringList{"A.qlavpas", "b.qlavpas"}));
        EXPECT_FALSE(w->Button1->isEnabled());
        // Index 3 (BasicScript) has no templates, so the list empties. Index 1 lists only the
        // ".qlavjs" file.
        w->cbLang->setCurrentIndex(3);
        EXPECT_TRUE(items(w->lbTpl).isEmpty());
        w->cbLang->setCurrentIndex(1);
        EXPECT_EQ(items(w->lbTpl), QStringList{"job.qlavjs"});
        w->lbTpl->setCurrentRow(0);
        // Selecting a template loads it into the preview with the language's lexer and enables OK.
        EXPECT_EQ(w->PEdit->text(), "Log(\"js\");\n");
        EXPECT_STREQ(w->PEdit->lexer()->language(), "JavaScript");
        ASSERT_TRUE(w->Button1->isEnabled());
        w->Button1->click();
    });
    window->actFileNew->trigger();
    auto page = ActiveEditor();
    ASSERT_TRUE(page);
    EXPECT_EQ(controlOf(page)->text(), "Log(\"js\");\n");
    EXPECT_TRUE(page->IsEditorModified());
    EXPECT_TRUE(page->GetEditorFileName().isEmpty());
    EXPECT_EQ(languageOf(page), HighlighterKind::JavaScript);
    // The page is an untitled, modified copy; the template file itself stays in place.
    EXPECT_TRUE(QFileInfo::exists(templates() + "/job.qlavjs"));

    // Cancelled (its Cancel button), it leaves an empty PascalScript page.
    mbtest::whenShown<TNewWizDlg>("TNewWizDlg", [](TNewWizDlg* w) {
        ASSERT_TRUE(w->btnCancel);
        EXPECT_EQ(w->btnCancel->text(), "Cancel");
        EXPECT_TRUE(w->btnCancel->isVisible());
        w->btnCancel->click();
    });
    window->actFileNew->trigger();
    page = ActiveEditor();
    // The second page is numbered after the first, so it is titled "Untitled2".
    EXPECT_EQ(window->pctrlMain->tabText(1), "Untitled2");
    EXPECT_TRUE(controlOf(page)->text().isEmpty());
    EXPECT_FALSE(page->IsEditorModified());
    EXPECT_EQ(languageOf(page), HighlighterKind::Pascal);
}

TEST_F(Wizards, BuilderPagesFollowTheirRules) {
    start();
    mbtest::whenShown<TBuilderWiz>("TBuilderWiz", [&](TBuilderWiz* w) {
        EXPECT_EQ(w->windowTitle(), "Test-case Builder");
        EXPECT_FALSE(w->button(QWizard::HelpButton)->isVisible());
        EXPECT_EQ(w->seSrvPort->value(), 21);
        EXPECT_EQ(w->seSrvPort->minimum(), 1);
        EXPECT_EQ(w->seSrvPort->maximum(), 65535);
        EXPECT_FALSE(w->edPKFile->isEnabled());
        EXPECT_FALSE(w->edPKPass->isEnabled());
        EXPECT_TRUE(w->cbPasv->isEnabled());
        struct Case {
            int type;
            int port;
            bool key;
        } cases[] = {{3, 22, true}, {1, 990, false}, {2, 21, false}, {0, 21, false}};
        for (const Case& c : cases) {
            w->cbSrvType->setCurrentIndex(c.type);
            EXPECT_EQ(w->seSrvPort->value(), c.port) << c.type;
            EXPECT_EQ(w->edPKFile->isEnabled(), c.key) << c.type;
            EXPECT_EQ(w->edPKPass->isEnabled(), c.key) << c.type;
            EXPECT_EQ(w->cbPasv->isEnabled(), !c.key) << c.type;
        }
        // A typed port stays when only the test details change.
        w->seSrvPort->setValue(2121);
        w->next();
        w->cbOp->setCurrentIndex(2);
        w->cbConn->setCurrentIndex(1);
        EXPECT_EQ(w->seSrvPort->value(), 2121);
        EXPECT_EQ(w->seIter->value(), 100);
        EXPECT_EQ(w->seMin->value(), 1);
        EXPECT_EQ(w->seMax->value(), 10000);
        // The maximum's minimum follows the minimum plus one: 1 gives 2, and 50 gives 51.
        EXPECT_EQ(w->seMax->minimum(), 2);
        w->seMin->setValue(50);
        EXPECT_EQ(w->seMax->minimum(), 51);
        // Rejecting the wizard leaves the page unmodified.
        w->reject();
    });
    window->actNewTestCase->trigger();
    EXPECT_FALSE(ActiveEditor()->IsEditorModified());
}

TEST_F(Wizards, BuilderFillsTheTemplatesIntoAPage) {
    // Type index 3 with connection index 1 selects "sftpsc.ptpl". Port 22 comes from the type's
    // default.
    putTemplate("sftpsc.ptpl",
                "A=%%SERVERADDR%%:%%serverport%% U=%%Username%% P='%%PASSWORD%%' "
                "N=%%ITERATIONS%% S=%%MINSIZE%%-%%FILESIZE%% K=[%%ADDPK%%]\n%%UPLOAD%%|%%DOWNLOAD%%\n");
    putTemplate("up.ptpl", "up %%ITERATIONS%%");
    putTemplate("down.ptpl", "down");
    const QString key = scriptPath("id.ppk");
    ASSERT_TRUE(mbtest::writeFile(key, "key"));
    start();
    mbtest::whenShown<TBuilderWiz>("TBuilderWiz", [&](TBuilderWiz* w) {
        w->cbSrvType->setCurrentIndex(3);
        w->edSrvAddr->setText("h.example");
        w->edUsername->setText("me");
        w->edPassword->setText("it's");
        prompts->openNames.push_back(key);
        w->findChild<QAbstractButton*>("btnPKFile")->click();
        EXPECT_EQ(w->edPKFile->text(), key);
        w->edPKPass->setText("kp");
        w->next();
        w->seIter->setValue(3);
        w->seMin->setValue(2);
        w->seMax->setValue(4);
        w->cbConn->setCurrentIndex(1);
        w->button(QWizard::FinishButton)->click();
    });
    window->actNewTestCase->trigger();
    auto page = ActiveEditor();
    ASSERT_TRUE(page);
    // The password's quote is doubled, and the key path chosen through Browse is quoted into the
    // AddPK call. The upload fragment's own placeholder stays unfilled.
    EXPECT_EQ(controlOf(page)->text(), "A=h.example:22 U=me P='it''s' N=3 S=2-4 K=[Cli.AddPK('" + key +
                                           "', 'kp');]\nup %%ITERATIONS%%|down\n");
    EXPECT_TRUE(page->IsEditorModified());
    EXPECT_TRUE(page->GetEditorFileName().isEmpty());
    // No LastTestCase file remains after Finish.
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/LastTestCase.qlavpas"));
}

TEST_F(Wizards, BuilderReportsAMissingTemplateAndWritesNothing) {
    // With the defaults, the template is "ftpmc.ptpl", which needs both fragments. "up.ptpl" is
    // missing, so Finish warns, names that file and keeps the wizard open.
    putTemplate("ftpmc.ptpl", "%%UPLOAD%%%%DOWNLOAD%%");
    putTemplate("down.ptpl", "down");
    start();
    mbtest::whenShown<TBuilderWiz>("TBuilderWiz", [&](TBuilderWiz* w) {
        w->next();
        w->button(QWizard::FinishButton)->click();
        ASSERT_EQ(prompts->warnings.size(), 1);
        EXPECT_TRUE(prompts->warnings[0].contains("up.ptpl")) << prompts->warnings[0].toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(QFileInfo::exists(data.path() + "/LastTestCase.qlavpas"));
        // Download only needs no upload fragment.
        w->cbOp->setCurrentIndex(2);
        w->button(QWizard::FinishButton)->click();
    });
    window->actNewTestCase->trigger();
    EXPECT_EQ(controlOf(ActiveEditor())->text(), "down");
}
