// The profile manager offscreen: its tree, the frames, Add, Rename, Delete and
// the save questions, and the files it leaves for MallowbrineEx.
#include "DialogDriver.h"
#include "EditorTestSupport.h"

#include "IDE/profiles/TFTPSFrame.h"
#include "IDE/profiles/TNewProfDlg.h"
#include "IDE/profiles/TPMDlg.h"
#include "IDE/profiles/TSFTPFrame.h"
#include "IDE/prompts/WidgetPrompter.h"
#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/TFTPSProfile.h"
#include "shared/profiles/TSFTPProfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QXmlStreamReader>

using namespace mb;
using Answer = mb::Prompter::Answer;
using Icon = mb::Prompter::Icon;

namespace {

// The children of a profile file's root, as name and text, in their order.
QList<QPair<QString, QString>> elementsOf(const QString& path) {
    // Reads the whole file, steps into its root element and collects each child's name and text in
    // document order. An empty or unparsable file gives an empty or partial list, and the parse
    // error is reported as a test failure at the end, not thrown.
    QList<QPair<QString, QString>> list;
    QXmlStreamReader xml(mbtest::readFile(path));
    if (xml.readNextStartElement()) {
        // The root's children hold text only.
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            // readElementText consumes up to the child's closing tag, so the next
            // readNextStartElement lands on the following sibling. At the root's end tag it
            // returns false and the loop ends.
            list.append({name, xml.readElementText()});
        }
    }
    // The list read so far is still returned, so a later comparison also fails and shows what was
    // read.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return list;
}

// Keeps document order, so comparing with a QStringList checks both which elements a save wrote
// and their order.
QStringList namesOf(const QList<QPair<QString, QString>>& elements) {
    QStringList names;
    for (const auto& e : elements)
        names << e.first;
    return names;
}

QString valueOf(const QList<QPair<QString, QString>>& elements, const QString& name) {
    for (const auto& e : elements)
        if (e.first == name)
            return e.second;
    return QStringLiteral("<none>");
}

// Each test gets a fresh data folder from EditorFixture and the prompts recorder it asserts
// against. The dialog is held here so a test can destroy it and open a new one.
class ProfileManager : public mbtest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Only the path is set here. Nothing creates the folder until put or the manager does, and
        // the first test relies on that when it checks the folder's mode.
        folder = data.path() + QStringLiteral("/Profiles");
    }
    void TearDown() override {
        // The dialog goes first, so its widgets are destroyed before the base fixture undoes its
        // own setup.
        dialog.reset();
        EditorFixture::TearDown();
    }
    // Each call builds a new dialog and destroys any earlier one, so the tree is filled from the
    // folder as it stands at that moment.
    TPMDlg& open() {
        dialog = std::make_unique<TPMDlg>();
        dialog->show();
        return *dialog;
    }
    QString profile(const QString& file) const { return folder + QLatin1Char('/') + file; }
    // With no bytes, the file becomes a default profile saved by the class its extension picks:
    // ".sftp" gives SFTP, anything else FTP(S). With bytes, they are written as given, so tests
    // can plant odd or partial files. mkpath lets names such as "sub/hidden.sftp" create their
    // subfolder.
    void put(const QString& file, const QByteArray& bytes = {}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(profile(file)).path()));
        if (bytes.isEmpty()) {
            if (file.endsWith(QLatin1String(".sftp")))
                TSFTPProfile().SaveToFile(profile(file));
            else
                TFTPSProfile().SaveToFile(profile(file));
        } else {
            ASSERT_TRUE(mbtest::writeFile(profile(file), bytes));
        }
    }
    static QStringList children(QTreeWidgetItem* root) {
        QStringList names;
        for (int i = 0; i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    }
    // Returns the first direct child with exactly that text. With no match the test is marked
    // failed and nullptr comes back, which select then makes the current item.
    QTreeWidgetItem* node(QTreeWidgetItem* root, const QString& name) const {
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == name)
                return root->child(i);
        ADD_FAILURE() << "no node " << name.toStdString();
        return nullptr;
    }
    void select(QTreeWidgetItem* root, const QString& name) {
        // Changing the current item drives the dialog: it asks about unsaved edits, then opens the
        // chosen profile's frame, so the tests use this instead of clicks.
        dialog->TView->setCurrentItem(node(root, name));
    }
    // Add with the new-profile dialog answered.
    void add(int type, const QString& name) {
        // The handler is registered before the click because the new-profile dialog is modal and
        // the click returns only after it closes. As the tests below show, type 0 creates an .sftp
        // file and type 1 an .ftps file.
        mbtest::whenShown<TNewProfDlg>("TNewProfDlg", [type, name](TNewProfDlg* d) {
            d->ComboBox1->setCurrentIndex(type);
            d->Edit1->setText(name);
            d->accept();
        });
        dialog->btnAdd->click();
    }
    // Texts of the yes/no questions asked so far, in the order they were asked.
    QStringList yesNoTexts() const {
        QStringList texts;
        for (const auto& q : prompts->yesNoQuestions)
            texts << q.text;
        return texts;
    }

    QString folder;
    std::unique_ptr<TPMDlg> dialog;
};

// Compared word for word, so any change to the dialog's wording must be made here too.
const QString kSaveQuestion = QStringLiteral(
    "Profile was modified, do you want to save the changes before switching to a different profile?");

} // namespace

TEST_F(ProfileManager, AnFtpsProfileAsTheRunnerReadsIt) {
    TPMDlg& pm = open();
    EXPECT_EQ(pm.windowTitle(), "Mallowbrine Profile Manager");
    EXPECT_EQ(pm.nsftp->text(0), "SFTP Profiles");
    EXPECT_EQ(pm.nftps->text(0), "FTP(S) Profiles");
    // No profile was put, so the dialog itself made the folder, open to its owner only.
    EXPECT_EQ(mbtest::fileMode(folder), 0700u);
    // No profile is open until one is selected or added.
    EXPECT_FALSE(pm.Frame);

    add(1, QStringLiteral("srv"));
    // The new file holds a record at once, and the profile is open.
    EXPECT_EQ(valueOf(elementsOf(profile("srv.ftps")), "ServerPort"), "21");
    EXPECT_EQ(mbtest::fileMode(profile("srv.ftps")), 0600u);
    // Add opens the new profile in a TFTPSFrame at once, with its path as the current file.
    auto* frame = qobject_cast<TFTPSFrame*>(pm.Frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(pm.CurrentFName, profile("srv.ftps"));
    EXPECT_EQ(frame->hpProfilename->text(), profile("srv.ftps"));
    EXPECT_FALSE(frame->IsModified);
    EXPECT_TRUE(frame->btnSave->isHidden());

    frame->edHost->setText(QStringLiteral("files.example"));
    frame->sePort->setValue(2121);
    frame->edUser->setText(QStringLiteral("a&<b"));
    frame->edPass->setText(QStringLiteral("p'w"));
    // Item 2 is implicit FTPS, so the save below writes UseFTPS "True" and FTPSMode
    // "modeImplicit".
    frame->cbSec->setCurrentIndex(2);
    frame->cbPasv->setChecked(true);
    // The upload limit's spin box must accept 3000000. A narrower range would clamp the value and
    // the checks on ULSpeedLimit would fail.
    frame->seUp->setValue(3000000);
    // Each edit marks the frame modified and shows its Save button; saving clears both.
    EXPECT_TRUE(frame->IsModified);
    EXPECT_FALSE(frame->btnSave->isHidden());
    frame->btnSave->click();
    EXPECT_FALSE(frame->IsModified);
    EXPECT_TRUE(frame->btnSave->isHidden());

    const auto elements = elementsOf(profile("srv.ftps"));
    // The element names and their order are compared, not just the set.
    EXPECT_EQ(namesOf(elements),
              (QStringList{"ServerAddr", "ServerPort", "Username", "Password", "ULSpeedLimit", "DLSpeedLimit",
                           "Compression", "CaseSensitive", "PassiveMode", "UseFTPS", "FTPSMode"}));
    EXPECT_EQ(valueOf(elements, "Username"), "a&<b");
    // The parsed Username equals the typed text, while the raw file holds it escaped as XML
    // entities.
    EXPECT_TRUE(mbtest::readFile(profile("srv.ftps")).contains("a&amp;&lt;b"));
    // The password never appears in the file as typed; only Decrypt3 of the stored element gives
    // it back.
    EXPECT_FALSE(mbtest::readFile(profile("srv.ftps")).contains("p'w"));
    EXPECT_EQ(Decrypt3(valueOf(elements, "Password")), "p'w");
    EXPECT_EQ(valueOf(elements, "ULSpeedLimit"), "3000000");
    EXPECT_EQ(valueOf(elements, "UseFTPS"), "True");
    EXPECT_EQ(valueOf(elements, "FTPSMode"), "modeImplicit");
    EXPECT_EQ(valueOf(elements, "PassiveMode"), "True");
    EXPECT_EQ(mbtest::fileMode(profile("srv.ftps")), 0600u);

    // Opened again, the frame shows what was saved.
    dialog.reset();
    open();
    select(dialog->nftps, "srv");
    frame = qobject_cast<TFTPSFrame*>(dialog->Frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->edUser->text(), "a&<b");
    EXPECT_EQ(frame->edPass->text(), "p'w");
    EXPECT_EQ(frame->cbSec->currentIndex(), 2);
    EXPECT_EQ(frame->seUp->value(), 3000000);
    EXPECT_FALSE(frame->IsModified);
}

TEST_F(ProfileManager, FramesKeepWhatTheyDoNotShowAndWhatTheySpinsCannotUsuallyHold) {
    // Port 70000, an upload limit of -1 and a download limit of 2147483647 lie outside what a port
    // or speed spin box usually takes, and the password cannot be decrypted.
    put("odd.sftp", "<?xml version=\"1.0\"?><SFTPProfile><ServerPort>70000</ServerPort>"
                    "<ULSpeedLimit>-1</ULSpeedLimit><DLSpeedLimit>2147483647</DLSpeedLimit>"
                    "<Password>not a cipher text</Password></SFTPProfile>");
    put("plain.ftps");
    open();
    select(dialog->nsftp, "odd");
    auto* sftp = qobject_cast<TSFTPFrame*>(dialog->Frame);
    ASSERT_TRUE(sftp);
    EXPECT_EQ(sftp->edPass->text(), ""); // undecipherable
    // A password of blanks only counts as none, so the save drops the element.
    sftp->edPass->setText(QStringLiteral("   "));
    sftp->btnSave->click();
    // The out-of-range numbers come back unchanged although the frame never touched them; a value
    // clamped on load would differ here.
    auto elements = elementsOf(profile("odd.sftp"));
    EXPECT_EQ(valueOf(elements, "ServerPort"), "70000");
    EXPECT_EQ(valueOf(elements, "ULSpeedLimit"), "-1");
    EXPECT_EQ(valueOf(elements, "DLSpeedLimit"), "2147483647");
    EXPECT_EQ(valueOf(elements, "Password"), "<none>"); // blanks only: no password
    // The planted file had no OnlyWellKnown or Root element; the save writes both with the
    // profile's values.
    EXPECT_EQ(valueOf(elements, "OnlyWellKnown"), "False");
    EXPECT_EQ(valueOf(elements, "Root"), "/");

    select(dialog->nftps, "plain");
    auto* ftps = qobject_cast<TFTPSFrame*>(dialog->Frame);
    ASSERT_TRUE(ftps);
    EXPECT_EQ(ftps->cbSec->itemText(0), "Plain FTP: No Encryption");
    // Item 1 sets explicit mode. Item 0 then turns FTPS off but leaves the mode as it was, so the
    // file ends with UseFTPS "False" and FTPSMode "modeExplicit".
    ftps->cbSec->setCurrentIndex(1);
    ftps->cbSec->setCurrentIndex(0);
    ftps->btnSave->click();
    elements = elementsOf(profile("plain.ftps"));
    EXPECT_EQ(valueOf(elements, "UseFTPS"), "False");
    EXPECT_EQ(valueOf(elements, "FTPSMode"), "modeExplicit");
    select(dialog->nftps, "plain");
    // UseFTPS "False" maps back to item 0 whatever mode is stored.
    EXPECT_EQ(qobject_cast<TFTPSFrame*>(dialog->Frame)->cbSec->currentIndex(), 0);
}

TEST_F(ProfileManager, TheTreeListsTheFolderSortedByName) {
    // Besides plain profiles, the folder gets a name with an inner dot, which keeps it, plus a
    // profile in a subfolder and a file with another extension, which are both left out.
    for (const char* file : {"b.sftp", "A.sftp", "c.d.sftp", "sub/hidden.sftp", "Y.ftps", "x.ftps", "z.txt"})
        put(QString::fromLatin1(file));
    open();
    // Names are sorted ignoring case ("A" before "b", "x" before "Y"), and only the final
    // extension is removed, so "c.d.sftp" shows as "c.d".
    EXPECT_EQ(children(dialog->nsftp), (QStringList{"A", "b", "c.d"}));
    EXPECT_EQ(children(dialog->nftps), (QStringList{"x", "Y"}));
    // Both roots start expanded.
    EXPECT_TRUE(dialog->nsftp->isExpanded());
    EXPECT_TRUE(dialog->nftps->isExpanded());
    // A root opens nothing.
    dialog->TView->setCurrentItem(dialog->nsftp);
    EXPECT_FALSE(dialog->Frame);
    EXPECT_TRUE(dialog->CurrentFName.isEmpty());
}

TEST_F(ProfileManager, AddRefusesTakenNamesAndNamesOutsideTheFolder) {
    // The marker "kept" shows whether the refused Add overwrote the file.
    put("x.ftps", "<FTPSProfile><ServerAddr>kept</ServerAddr></FTPSProfile>");
    open();
    add(1, QStringLiteral("x"));
    EXPECT_EQ(prompts->warnings,
              QStringList{"Cannot create profile because a profile with the same name already exists."});
    EXPECT_EQ(valueOf(elementsOf(profile("x.ftps")), "ServerAddr"), "kept");
    EXPECT_EQ(children(dialog->nftps), QStringList{"x"});

    // The same name of the other kind is another file.
    add(0, QStringLiteral("x"));
    EXPECT_EQ(children(dialog->nsftp), QStringList{"x"});
    EXPECT_TRUE(qobject_cast<TSFTPFrame*>(dialog->Frame));
    // A new SFTP profile gets port 22, where a new FTP(S) one gets 21.
    EXPECT_EQ(valueOf(elementsOf(profile("x.sftp")), "ServerPort"), "22");

    prompts->warnings.clear();
    // Each of the five names gives one warning and creates nothing: a parent reference, the bare
    // parent name, separators of either kind, and blanks only.
    for (const QString& bad : {QStringLiteral("../escaped"), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("a\\b"), QStringLiteral("  ")})
        add(0, bad);
    EXPECT_EQ(prompts->warnings.size(), 5);
    // Paths are relative to the data folder, so a file that "../escaped" wrote beside Profiles
    // would show up here too.
    EXPECT_EQ(mbtest::filesUnder(data.path()), (QStringList{"Profiles/x.ftps", "Profiles/x.sftp"}));
    EXPECT_EQ(children(dialog->nsftp), QStringList{"x"});
}

TEST_F(ProfileManager, RenameMovesTheFileOrKeepsTheOldName) {
    put("a.sftp");
    put("b.sftp", "<SFTPProfile><ServerAddr>bee</ServerAddr></SFTPProfile>");
    open();
    select(dialog->nsftp, "a");
    ASSERT_TRUE(dialog->Frame);

    // Onto another profile: refused, both stay.
    prompts->texts = {QStringLiteral("b")};
    dialog->btnRename->click();
    // An existing name is refused after one box, and the current file stays a.sftp.
    ASSERT_EQ(prompts->inputBoxes.size(), 1u);
    EXPECT_EQ(prompts->inputBoxes[0].caption, "Rename Profile");
    EXPECT_EQ(prompts->inputBoxes[0].text, "New name: ");
    EXPECT_EQ(prompts->warnings.size(), 1);
    EXPECT_EQ(valueOf(elementsOf(profile("b.sftp")), "ServerAddr"), "bee");
    EXPECT_EQ(dialog->CurrentFName, profile("a.sftp"));

    // An empty answer asks again; outside the folder is refused; a cancelled box changes nothing.
    prompts->texts = {QString(), QStringLiteral("../out")};
    // The empty first answer opens a second box, which answers "../out", so one click uses two
    // texts and yields one warning.
    dialog->btnRename->click();
    EXPECT_EQ(prompts->warnings.size(), 2);
    prompts->texts = {std::nullopt};
    dialog->btnRename->click();
    EXPECT_EQ(prompts->warnings.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(profile("a.sftp")));

    // A to A renames (the comparison is exact); the next save writes the new file.
    prompts->texts = {QStringLiteral("A")};
    dialog->btnRename->click();
    // The rename moves the file, so a.sftp is gone and A.sftp takes its place.
    EXPECT_FALSE(QFileInfo::exists(profile("a.sftp")));
    EXPECT_EQ(dialog->CurrentFName, profile("A.sftp"));
    // The tree is rebuilt in sorted order, with the renamed node selected and the frame showing
    // the new path.
    EXPECT_EQ(children(dialog->nsftp), (QStringList{"A", "b"}));
    EXPECT_EQ(dialog->TView->currentItem()->text(0), "A");
    EXPECT_EQ(dialog->Frame->hpProfilename->text(), profile("A.sftp"));
    dialog->Frame->edHost->setText(QStringLiteral("renamed"));
    // The save writes to the renamed path and leaves b.sftp untouched.
    dialog->Frame->btnSave->click();
    EXPECT_EQ(valueOf(elementsOf(profile("A.sftp")), "ServerAddr"), "renamed");
    EXPECT_EQ(valueOf(elementsOf(profile("b.sftp")), "ServerAddr"), "bee");
    // No file comes back under the old name.
    EXPECT_EQ(mbtest::filesUnder(folder), (QStringList{"A.sftp", "b.sftp"}));
}

TEST_F(ProfileManager, TheRenameBoxIsWideEnoughForItsTitle) {
    // Real widgets instead of the recording prompter, so the input dialog's size can be measured.
    WidgetPrompter widgets;
    QString value = QStringLiteral("backup server");
    // A zero-time single shot runs once askText has shown the modal box and entered its event
    // loop; askText does not return until the box closes.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), "Rename Profile");
        // The title in the title bar's bold font, beside the window's icon,
        // its three buttons and the room between them: six times the bar's height.
        QFont title = QApplication::font("QMdiSubWindowTitleBar");
        title.setBold(true);
        const int bar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // For example, a 20-pixel bar and a title 100 pixels wide need a box at least 220 pixels
        // wide.
        EXPECT_GE(box->width(), QFontMetrics(title).horizontalAdvance(box->windowTitle()) + 6 * bar);
        box->setTextValue(QStringLiteral("new name"));
        box->accept();
    });
    // An accepted box returns true and writes the edited text into value.
    ASSERT_TRUE(widgets.askText(QStringLiteral("Rename Profile"), QStringLiteral("New name: "), value));
    EXPECT_EQ(value, "new name");
}

TEST_F(ProfileManager, ModifiedProfilesAreOfferedForSaving) {
    put("a.sftp");
    put("b.sftp");
    open();
    select(dialog->nsftp, "a");
    dialog->Frame->edHost->setText(QStringLiteral("dropped"));
    // No discards a's edit while b opens, so a.sftp still has no ServerAddr element, as put wrote
    // it.
    prompts->answers = {Answer::No};
    select(dialog->nsftp, "b");
    EXPECT_EQ(yesNoTexts(), QStringList{kSaveQuestion});
    EXPECT_EQ(prompts->yesNoQuestions[0].icon, Icon::Information);
    EXPECT_EQ(valueOf(elementsOf(profile("a.sftp")), "ServerAddr"), "<none>");

    dialog->Frame->edHost->setText(QStringLiteral("saved"));
    // Yes saves b before a is opened.
    prompts->answers = {Answer::Yes};
    select(dialog->nsftp, "a");
    EXPECT_EQ(valueOf(elementsOf(profile("b.sftp")), "ServerAddr"), "saved");

    // Closing asks too.
    dialog->Frame->edHost->setText(QStringLiteral("on close"));
    prompts->answers = {Answer::Yes};
    // The close button asks a third question and then hides the dialog; Yes writes the edit to
    // a.sftp, the profile open at that point.
    dialog->Button1->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(prompts->yesNoQuestions.size(), 3u);
    EXPECT_EQ(valueOf(elementsOf(profile("a.sftp")), "ServerAddr"), "on close");
}

TEST_F(ProfileManager, DeleteAsksThenRemovesFileAndNode) {
    put("a.sftp");
    put("b.sftp");
    open();
    select(dialog->nsftp, "a");
    dialog->Frame->edHost->setText(QStringLiteral("edited"));

    prompts->answers = {Answer::No};
    // No keeps both the file and its node; the question names the profile by its display name.
    dialog->btnDel->click();
    EXPECT_EQ(yesNoTexts(), QStringList{"Are you sure you want to delete the \"a\" server profile?"});
    EXPECT_EQ(prompts->yesNoQuestions[0].icon, Icon::Question);
    EXPECT_TRUE(QFileInfo::exists(profile("a.sftp")));

    // Yes, then the modified profile's own question (No).
    prompts->answers = {Answer::Yes, Answer::No};
    // After Yes, the dialog asks about the open profile's edits before removing the file. No drops
    // them, then the file and its node go, and a.sftp stops being the current file.
    dialog->btnDel->click();
    EXPECT_EQ(yesNoTexts().last(), kSaveQuestion);
    EXPECT_FALSE(QFileInfo::exists(profile("a.sftp")));
    EXPECT_EQ(children(dialog->nsftp), QStringList{"b"});
    EXPECT_NE(dialog->CurrentFName, profile("a.sftp"));
}

TEST_F(ProfileManager, AFailedSaveKeepsTheEditsOpen) {
    put("a.sftp");
    put("b.sftp");
    open();
    select(dialog->nsftp, "a");
    dialog->Frame->edHost->setText(QStringLiteral("unsaved"));
    // A folder in the file's place: the save cannot put the new file there.
    ASSERT_TRUE(QFile::remove(profile("a.sftp")) && QDir(folder).mkdir("a.sftp"));
    // Yes tries to save a, which fails because a folder holds its name. One error is shown and the
    // switch to b is abandoned.
    prompts->answers = {Answer::Yes};
    select(dialog->nsftp, "b");
    EXPECT_EQ(prompts->errors.size(), 1);
    EXPECT_EQ(dialog->CurrentFName, profile("a.sftp"));
    // The selection, frame, edit and modified flag all stay as they were, so nothing typed is
    // lost.
    EXPECT_EQ(dialog->TView->currentItem()->text(0), "a");
    ASSERT_TRUE(dialog->Frame);
    EXPECT_EQ(dialog->Frame->edHost->text(), "unsaved");
    EXPECT_TRUE(dialog->Frame->IsModified);
}

TEST_F(ProfileManager, MallowbrineExLoadsWhatTheManagerSaved) {
    // Each case gives the type index for Add, the file extension, and the runner's class for that
    // kind.
    struct Case {
        int type;
        const char* kind;
        const char* client;
    } cases[] = {{0, "sftp", "TSFTPClient"}, {1, "ftps", "TFTPSClient"}};
    open();
    for (const Case& c : cases) {
        // The name holds a space, which both the file name and the script's string literal must
        // carry.
        const QString name = QStringLiteral("job ") + QLatin1String(c.kind);
        add(c.type, name);
        ASSERT_TRUE(dialog->Frame);
        dialog->Frame->edHost->setText(QStringLiteral("host.example"));
        dialog->Frame->edUser->setText(QStringLiteral("a&<b"));
        dialog->Frame->edPass->setText(QStringLiteral("p'w"));
        dialog->Frame->btnSave->click();

        // The script loads the profile by its display name and logs host, user and password on one
        // line.
        const QString script = scriptPath(QStringLiteral("load.qlavpas"));
        ASSERT_TRUE(mbtest::writeFile(
            script,
            QStringLiteral("var c: %1;\nbegin\n  c := %1.Create;\n  if c.LoadProfile('%2') then\n"
                           "    Log(c.ServerAddr + ' ' + c.Username + ' ' + c.Password);\n  c.Free;\nend.\n")
                .arg(QLatin1String(c.client), name)
                .toUtf8()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Headless mode and the fixture's data folder, so the runner reads the Profiles folder the
        // manager just wrote.
        env.insert("MALLOWBRINE_HEADLESS", "1");
        env.insert("MALLOWBRINE_DATA_DIR", data.path());
        const mbtest::ProcessResult r = mbtest::runProcess(mbtest::binPath("MallowbrineEx"), {script}, env);
        const QString out = QString::fromUtf8(r.out);
        // The runner reports each profile load on its own line.
        EXPECT_TRUE(out.contains(QStringLiteral("Profile %1 loaded\n").arg(name))) << out.toStdString();
        // The user comes back unescaped and the password decrypted, so the runner reads the file
        // as the manager wrote it.
        EXPECT_TRUE(out.contains(QStringLiteral("\nhost.example a&<b p'w\n"))) << out.toStdString();
    }
}
