// The dialogs module from scripts: answered by the user (a timer here),
// answered Cancel at once under the console policy, and ended by an abort.
#include "GuiScript.h"

#include "engine/runtime/ModalLoop.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace guitest;

namespace {

// Runs answer on the modal dialog once it shows; a dialog the answer did
// not close is closed a little later, so that a fault cannot hang the test.
void answer(std::function<void(QWidget*)> answer) {
    // The outer timer waits 20 ms, long enough for the script's call to open its dialog, and then
    // answers whatever activeModalWidget reports at that moment.
    QTimer::singleShot(20, [answer] {
        QWidget* w = QApplication::activeModalWidget();
        // ASSERT_NE returns only from this lambda, so when no modal is up the failure is recorded
        // and no answer or guard timer is set.
        ASSERT_NE(w, nullptr);
        answer(w);
        // The QPointer turns null if the answered dialog is deleted once it closes, so the guard
        // below never reaches a freed widget.
        QPointer<QWidget> answered = w;
        // Three seconds after answering, a dialog that is still visible is reported and, when it
        // is a QDialog, rejected so the script's modal call can return.
        QTimer::singleShot(3000, [answered] {
            if (answered != nullptr && answered->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                if (auto* d = qobject_cast<QDialog*>(answered.data()))
                    d->reject();
            }
        });
    });
}

// Wraps the statements in a program that declares every variable the tests use, so a test passes
// only its statements; each must end in a newline because "end." is appended directly after them.
QString body(const QString& statements) {
    return QStringLiteral("var S: string; D: TOpenDialog; V: TSaveDialog; P: TPrintDialog; B: Boolean;\n"
                          "begin\n") +
           statements + QStringLiteral("end.\n");
}

// Clicks one standard button of a message box; the asserts end the helper when the widget is not a
// QMessageBox or has no such button, which also checks which buttons the script's set produced.
void pressButton(QWidget* w, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(which), nullptr);
    box->button(which)->click();
}

// Each case runs one MessageDlg call, reads the buttons, icon and title of the box it opens,
// presses one button and checks the integer the script logs for that press.
TEST(Dialogs, MessageBoxesMapTypesButtonsAndResults) {
    struct Case {
        const char* call;
        QMessageBox::Icon icon;
        QString title;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        int result;
    } cases[] = {
        {"MessageDlg('Sure?', mtConfirmation, mbYes + mbNo, 0)", QMessageBox::Question, "Confirm",
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, 7},
        {"MessageDlg('Again?', mtError, mbAbort + mbRetry + mbIgnore, 0)", QMessageBox::Critical, "Error",
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Retry, 4},
        {"MessageDlg('Hm', mtInformation, mbOk + mbCancel, 0)", QMessageBox::Information, "Information",
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, 2},
        // A set without a button shows OK.
        {"MessageDlg('No buttons', mtWarning, 0, 0)", QMessageBox::Warning, "Warning", QMessageBox::Ok,
         QMessageBox::Ok, 1},
        {"MessageDlg('Only none', mtCustom, mbNone, 0)", QMessageBox::NoIcon, QApplication::applicationName(),
         QMessageBox::Ok, QMessageBox::Ok, 1},
    };
    // A fresh GuiScript per case keeps the logs apart; the answer must be queued before run, since
    // run does not return until the dialog is closed.
    for (const Case& c : cases) {
        GuiScript s;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        answer([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            shown = box->standardButtons();
            icon = box->icon();
            title = box->windowTitle();
            pressButton(w, c.press);
        });
        // run gives an empty string when the script ends without error, so each test compares its
        // result with QString().
        EXPECT_EQ(s.run(body(QStringLiteral("  Log(IntToStr(%1));\n").arg(QLatin1String(c.call)))),
                  QString());
        EXPECT_EQ(s.log, QStringList{QString::number(c.result)}) << c.call;
        EXPECT_EQ(shown, c.buttons) << c.call;
        EXPECT_EQ(icon, c.icon) << c.call;
        EXPECT_EQ(title, c.title) << c.call;
    }
}

// InputBox yields the typed text on OK and its default on Cancel; InputQuery returns whether OK
// was pressed and writes the typed text into S.
TEST(Dialogs, InputBoxesGiveTheTextOrTheDefault) {
    // type queues one answer that puts text into the input dialog and then accepts or rejects it;
    // it has to run before the dialog it answers opens.
    auto type = [](const QString& text, bool confirm) {
        answer([text, confirm](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(d, nullptr);
            d->setTextValue(text);
            if (confirm)
                d->accept();
            else
                d->reject();
        });
    };
    GuiScript s;
    const QString statements =
        QStringLiteral("  Log(InputBox('Name', 'Your name', 'nobody'));\n"
                       "  Fire('cancel', nil);\n"
                       "  Log(InputBox('Name', 'Your name', 'nobody'));\n"
                       "  S := 'kept';\n"
                       "  Fire('confirm', nil);\n"
                       "  B := InputQuery('Value', 'Enter', S);\n"
                       "  if B then Log('yes ' + S);\n"
                       "  Fire('cancel', nil);\n"
                       "  if not InputQuery('Value', 'Enter', S) then Log('no ' + S);\n");
    // The first InputBox has no Fire before it, so its answer is queued here before run; each
    // later dialog follows a Fire whose handler queues its answer.
    type(QStringLiteral("Ann"), true);
    s.onFire = [&](const QString& what, mb::FmxQtObject*) {
        // Every fired answer types "typed"; only "confirm" accepts. Traced: the second InputBox is
        // cancelled and logs its default "nobody", the first InputQuery is confirmed and sets S to
        // "typed", and the second is cancelled, so its false result logs "no typed".
        type(QStringLiteral("typed"), what == QLatin1String("confirm"));
    };
    EXPECT_EQ(s.run(body(statements)), QString());
    EXPECT_EQ(s.log, (QStringList{"Ann", "nobody", "yes typed", "no typed"}));
}

// Three files exist in a temporary directory; the script points its dialogs there and each answer
// types names into the dialog's file name edit.
TEST(Dialogs, FileDialogsReportTheChosenFiles) {
    mbtest::TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.log"})
        ASSERT_TRUE(mbtest::writeFile(dir.filePath(QString::fromLatin1(name)), "x"));
    QStringList filters;
    GuiScript s;
    s.onFire = [&](const QString& what, mb::FmxQtObject*) {
        // what is copied because the answer runs later from a timer, after this handler has
        // returned; filters is taken by reference and outlives the run.
        answer([&, what](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            // The names typed as a person types them.
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            // "two" follows ofAllowMultiSelect, so the dialog must accept several existing files,
            // and it gets two quoted names at once.
            if (what == QLatin1String("two")) {
                EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
                edit->setText(QStringLiteral("\"a.txt\" \"b.txt\""));
            } else if (what == QLatin1String("save")) {
                // A name without an extension: the script's DefaultExt makes the logged name
                // report.txt.
                edit->setText(QStringLiteral("report"));
            } else {
                // The first open picks the second filter, index 1 here, and the script logs
                // FilterIndex 2, so the index the script sees counts from one.
                filters = d->nameFilters();
                d->selectNameFilter(filters.value(1));
                edit->setText(QStringLiteral("c.log"));
            }
            static_cast<QDialog*>(d)->accept();
        });
    };
    const QString statements =
        QStringLiteral("  D := TOpenDialog.Create(nil);\n"
                       "  D.Filter := 'Text files|*.txt|Logs|*.log;*.old|All|*.*';\n"
                       "  D.InitialDir := %1;\n"
                       "  Fire('one', nil);\n"
                       "  if D.Execute then Log(D.FileName + ' ' + IntToStr(D.FilterIndex) + ' ' + "
                       "IntToStr(D.Files.Count));\n"
                       "  D.Options := ofAllowMultiSelect;\n"
                       "  D.FileName := '';\n"
                       "  D.FilterIndex := 1;\n"
                       "  Fire('two', nil);\n"
                       "  if D.Execute then Log(IntToStr(D.Files.Count) + ' ' + D.Files[1]);\n"
                       "  D.Free;\n"
                       "  V := TSaveDialog.Create(nil);\n"
                       "  V.InitialDir := %1;\n"
                       "  V.DefaultExt := 'txt';\n"
                       "  Fire('save', nil);\n"
                       "  if V.Execute then Log(V.FileName);\n"
                       "  V.Free;\n")
            .arg(QLatin1Char('\'') + dir.path() + QLatin1Char('\''));
    EXPECT_EQ(s.run(body(statements)), QString());
    // The first Execute logs c.log's path, filter index 2 and one file; the second logs two files
    // and Files[1], which is b.txt; the save logs report.txt in the directory.
    EXPECT_EQ(s.log, (QStringList{dir.filePath("c.log") + " 2 1", "2 " + dir.filePath("b.txt"),
                                  dir.filePath("report.txt")}));
    // Each "label|patterns" pair becomes "label (patterns)", with ';' between patterns shown as a
    // space and *.* shown as *.
    EXPECT_EQ(filters, (QStringList{"Text files (*.txt)", "Logs (*.log *.old)", "All (*)"}));
}

TEST(Dialogs, PrintDialogsAreFoundThroughTCommonDialog) {
    GuiScript s;
    bool sawPrintDialog = false;
    s.onFire = [&](const QString&, mb::FmxQtObject*) {
        answer([&](QWidget* w) {
            // reject runs even when the cast fails, so a different dialog still closes and only
            // sawPrintDialog tells the difference; Copies set before Execute still reads 2 after
            // the cancel.
            sawPrintDialog = qobject_cast<QPrintDialog*>(w) != nullptr;
            static_cast<QDialog*>(w)->reject();
        });
    };
    EXPECT_EQ(s.run(body(QStringLiteral("  P := TPrintDialog.Create(nil);\n"
                                        "  P.Copies := 2;\n  P.MaxPage := 9;\n  P.Options := poPageNums;\n"
                                        "  Fire('', nil);\n"
                                        "  if not P.Execute then Log('cancelled ' + IntToStr(P.Copies));\n"
                                        "  P.Free;\n"))),
              QString());
    EXPECT_TRUE(sawPrintDialog);
    EXPECT_EQ(s.log, (QStringList{"cancelled 2"}));
}

// Under ModalPolicy::Cancel nothing is shown and no answer is queued: each modal call returns its
// cancel result at once and passes a name to the cancelled hook.
TEST(Dialogs, TheConsolePolicyCancelsEveryModalAtOnce) {
    QStringList cancelled;
    mb::setModalPolicy(mb::ModalPolicy::Cancel);
    // As the expected list shows, the hook receives the caption or title when one is set ("Name",
    // "Pick a file") and otherwise a name for the call, such as "InputQuery" for an empty caption.
    mb::setModalCancelledHook([&](const QString& what) { cancelled << what; });
    GuiScript s;
    const QString statements =
        QStringLiteral("  Log(IntToStr(MessageDlg('Sure?', mtWarning, mbYes + mbNo, 0)));\n"
                       "  Log(InputBox('Name', 'Your name', 'nobody'));\n"
                       "  S := 'kept';\n"
                       "  if not InputQuery('', 'Value', S) then Log(S);\n"
                       "  D := TOpenDialog.Create(nil);\n"
                       "  D.Title := 'Pick a file';\n"
                       "  if not D.Execute then Log('no file');\n"
                       "  D.Free;\n"
                       "  V := TSaveDialog.Create(nil);\n"
                       "  if not V.Execute then Log('not saved');\n"
                       "  V.Free;\n"
                       "  P := TPrintDialog.Create(nil);\n"
                       "  if not P.Execute then Log('not printed');\n"
                       "  P.Free;\n");
    EXPECT_EQ(s.run(body(statements)), QString());
    // Policy and hook are process-wide, so both are restored right after run, before any check,
    // and later tests show their dialogs again.
    mb::setModalPolicy(mb::ModalPolicy::Show);
    mb::setModalCancelledHook({});
    // The cancelled MessageDlg logs 2, the same integer a pressed Cancel gives in the first test;
    // InputBox gives its default and InputQuery leaves S as it was.
    EXPECT_EQ(s.log, (QStringList{"2", "nobody", "kept", "no file", "not saved", "not printed"}));
    EXPECT_EQ(cancelled, (QStringList{"MessageDlg", "Name", "InputQuery", "Pick a file",
                                      "TSaveDialog.Execute", "TPrintDialog.Execute"}));
}

TEST(Dialogs, AnAbortAnswersCancel) {
    GuiScript s;
    // No answer is queued here: 20 ms after the Fire, abortAll ends whatever modal loop is then
    // running, which is the MessageDlg.
    s.onFire = [](const QString&, mb::FmxQtObject*) {
        QTimer::singleShot(20, [] { mb::ModalLoop::abortAll(); });
    };
    EXPECT_EQ(
        s.run(body(QStringLiteral("  Fire('', nil);\n"
                                  "  Log(IntToStr(MessageDlg('Sure?', mtConfirmation, mbYes + mbNo, 0)));\n"
                                  "  Log(InputBox('Name', 'Your name', 'nobody'));\n"))),
        QString());
    // The MessageDlg returns 2 as on Cancel, and the InputBox after it also returns its default
    // though nothing was queued to answer it; afterwards no dialog is left open.
    EXPECT_EQ(s.log, (QStringList{"2", "nobody"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

namespace {

// While MessageDlg is up, the form the script showed is disabled, and the 'after' Fire finds it
// enabled again.
TEST(Dialogs, TheScriptsOtherWindowsTakeNoInputMeanwhile) {
    GuiScript s;
    QPointer<QWidget> form;
    bool enabledWhileAsked = true;
    s.onFire = [&](const QString& what, mb::FmxQtObject* target) {
        if (what == QLatin1String("show")) {
            form = target->widget();
            form->show();
            return;
        }
        EXPECT_TRUE(form->isEnabled());
    };
    // Queued before run for the only dialog in the script, the MessageDlg after 'show'; it records
    // the form's state before pressing OK.
    answer([&](QWidget* w) {
        enabledWhileAsked = form->isEnabled();
        pressButton(w, QMessageBox::Ok);
    });
    EXPECT_EQ(
        s.run(QStringLiteral("var F: TTestForm;\nbegin\n  F := TTestForm.Create(nil);\n  Fire('show', F);\n"
                             "  MessageDlg('Wait', mtInformation, mbOk, 0);\n  Fire('after', F);\nend.\n")),
        QString());
    EXPECT_FALSE(enabledWhileAsked);
}

} // namespace

namespace {

// Where a dialog opened and how it stood.
struct Opened {
    // Which window the dialog is centred on, as whereIs names it.
    QString owner; // "host", "form" or "elsewhere"
    bool onTop = false;
    bool focused = false;
};

// A script's dialog opens on the script's active form, else on the host's
// window (the log window), and stays above both with the focus: a click on
// the log window does not hide it.
TEST(Dialogs, OpenOnTheActiveFormElseOnTheHostsWindowAboveBoth) {
    HostWindow host;
    GuiScript s;
    QPointer<QWidget> form;
    std::vector<Opened> opened;
    auto whereIs = [&](QWidget* dialog) {
        // A dialog counts as opened on a window when the frame centres lie within 4 pixels in
        // Manhattan distance; the form is tried first, and while form is null near() is false.
        const QPoint c = dialog->frameGeometry().center();
        auto near = [&](const QWidget* w) {
            return w != nullptr && (c - w->frameGeometry().center()).manhattanLength() <= 4;
        };
        return near(form)    ? QStringLiteral("form")
               : near(&host) ? QStringLiteral("host")
                             : QStringLiteral("elsewhere");
    };
    s.onFire = [&](const QString& what, mb::FmxQtObject* target) {
        if (what == QLatin1String("show")) {
            form = target->widget();
            // The form gets a fixed geometry and is made active before the script goes on, so the
            // next dialog has an active script form to open on.
            form->setGeometry(300, 250, 360, 240);
            form->show();
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            return;
        }
        // Activating the host window as a click on it would; the dialog that follows must still
        // open on the form and take the focus.
        if (what == QLatin1String("click the log")) {
            host.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
            return;
        }
        // With the form hidden the script has no active form, so the last dialog goes back to the
        // host.
        if (what == QLatin1String("hide")) {
            form->hide();
            return;
        }
        // Any other Fire, here always "ask", queues the check for the dialog the next statement
        // opens, and rejects it so the call returns.
        answer([&](QWidget* w) {
            Opened o;
            o.owner = whereIs(w);
            o.onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            o.focused = QTest::qWaitForWindowActive(w);
            opened.push_back(o);
            static_cast<QDialog*>(w)->reject();
        });
    };
    EXPECT_EQ(
        s.run(QStringLiteral("var F: TTestForm; S: string;\nbegin\n"
                             "  Fire('ask', nil);\n  MessageDlg('On the log', mtInformation, mbOk, 0);\n"
                             "  F := TTestForm.Create(nil);\n  Fire('show', F);\n"
                             "  Fire('ask', nil);\n  InputQuery('Login', 'User', S);\n"
                             "  Fire('click the log', nil);\n"
                             "  Fire('ask', nil);\n  MessageDlg('Still on the form', mtWarning, mbOk, 0);\n"
                             "  Fire('hide', F);\n"
                             "  Fire('ask', nil);\n  InputBox('Back', 'on the log', '');\n"
                             "  F.Free;\nend.\n")),
        QString());
    // Four dialogs: the first before any form exists, two while the form is shown with the host
    // activated before the second of them, and the last after the form is hidden.
    ASSERT_EQ(opened.size(), 4u);
    const char* owners[] = {"host", "form", "form", "host"};
    for (size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(opened[i].owner, QLatin1String(owners[i]));
        EXPECT_TRUE(opened[i].onTop);
        EXPECT_TRUE(opened[i].focused);
    }
}

} // namespace
