// Who frees what, and when: objects freed in their own handlers, handler
// errors that cross the event loop, modal loops that end, and the end of a
// run.
#include "GuiScript.h"

#include "engine/items/TfsProcVariable.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/runtime/ModalLoop.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

// Sends a left click, a press and then a release, at the widget's local point (2, 2). When post is
// false, each event is delivered at once with sendEvent, which leaves the event with the caller,
// so it is deleted here. When post is true, postEvent takes ownership and queues the event, so the
// click only happens the next time the event loop runs.
void click(QWidget* w, bool post = false) {
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Only the press carries LeftButton in its buttons state; the release reports no buttons
        // held.
        auto* e =
            new QMouseEvent(t, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        if (post) {
            QCoreApplication::postEvent(w, e);
        } else {
            QCoreApplication::sendEvent(w, e);
            delete e;
        }
    }
}

// Builds a whole script around the given handlers and body. It declares F, C and R, then creates
// an ownerless form and a control owned by and parented to it, so every body can use F and C from
// its first line.
QString program(const QString& handlers, const QString& body) {
    return QStringLiteral("var F: TTestForm; C: TTestControl; R: Integer;\n") + handlers +
           QStringLiteral("begin\n"
                          "  F := TTestForm.Create(nil);\n"
                          "  C := TTestControl.Create(F);\n"
                          "  C.Parent := F;\n") +
           body + QStringLiteral("end.\n");
}

// Clicks the control of target's form once the modal loop runs.
void clickSoon(mb::FmxQtObject* target) {
    // The QPointer turns null if the widget is destroyed before the timer fires, so a widget freed
    // in the meantime is never clicked.
    QPointer<QWidget> w = target->widget();
    // The 20 ms delay lets the call that starts the modal loop enter it before the click arrives.
    QTimer::singleShot(20, [w] {
        if (w != nullptr)
            click(w);
    });
}

TEST(Lifetime, AnObjectFreedInItsOwnHandlerLivesUntilTheHandlerReturns) {
    GuiScript s;
    int aliveRightAfter = -1;
    // Fire calls this while the script waits, and the click is sent synchronously, so Click runs
    // and returns inside Fire. The count is read just after that, still inside Fire.
    s.onFire = [&](const QString&, mb::FmxQtObject* target) {
        click(target->widget());
        aliveRightAfter = TTestControl::Alive;
    };
    const QString handlers = QStringLiteral(
        "procedure Click(Sender: TObject);\n"
        "begin C.Free; Log('freed'); TTestControl(Sender).Tag := 5; Log('still there') end;\n");
    const QString body = QStringLiteral("  C.OnClick := 'Click';\n  Fire('', C);\n"
                                        "  try\n    C.Tag := 1;\n  except\n    Log('gone');\n  end;\n");
    // Click frees C and logs 'freed', then sets Tag on the freed Sender, which raises. Fire is
    // called outside the try, so the error ends the run: neither 'still there' nor 'gone' is
    // logged.
    EXPECT_EQ(s.run(program(handlers, body)), QStringLiteral("EInvalidPointer: Invalid object reference"));
    // The handler's own Sender is stale at once; the object waited for Qt.
    EXPECT_EQ(s.log, (QStringList{"freed"}));
    // Click has already freed the control, yet one control is still alive when the synchronous
    // click returns.
    EXPECT_EQ(aliveRightAfter, 1);
    // Only after pending events are processed is the control really destroyed and the count back
    // to zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(TTestControl::Alive, 0);
}

TEST(Lifetime, AFormFreedFromItsButtonGoesWithTheButton) {
    GuiScript s;
    s.onFire = [&](const QString&, mb::FmxQtObject* target) { click(target->widget()); };
    const QString handlers = QStringLiteral("procedure Click(Sender: TObject); begin F.Free end;\n");
    // Freeing F from the button's own handler takes C with it, so C.Tag raises; the try catches it
    // and the run itself succeeds.
    const QString body =
        QStringLiteral("  C.OnClick := 'Click';\n  Fire('', C);\n"
                       "  try\n    C.Tag := 1;\n  except\n    Log('button gone');\n  end;\n");
    EXPECT_EQ(s.run(program(handlers, body)), QString());
    EXPECT_EQ(s.log, (QStringList{"button gone"}));
    // Both live counts reach zero only once pending events have been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(TTestForm::Alive, 0);
    EXPECT_EQ(TTestControl::Alive, 0);
}

TEST(Lifetime, AHandlersErrorIsCaughtAroundShowModal) {
    GuiScript s;
    // The click is delayed, so Click raises 'boom' while F.ShowModal's loop is running.
    s.onFire = [&](const QString&, mb::FmxQtObject* target) { clickSoon(target); };
    const QString handlers =
        QStringLiteral("procedure Click(Sender: TObject); begin RaiseException('boom') end;\n");
    const QString body = QStringLiteral("  C.OnClick := 'Click';\n  Fire('', C);\n"
                                        "  try\n    R := F.ShowModal;\n    Log('no error');\n"
                                        "  except\n    Log('caught ' + ExceptionMessage);\n  end;\n");
    // The error surfaces at ShowModal, inside the try, so 'no error' is skipped and the except
    // logs the message.
    EXPECT_EQ(s.run(program(handlers, body)), QString());
    EXPECT_EQ(s.log, (QStringList{"caught boom"}));
    // Depth zero shows that the modal loop was left even though a handler raised inside it.
    EXPECT_EQ(mb::ModalLoop::depth(), 0);
    // Uncaught, the error ends the run.
    GuiScript t;
    // The same delayed click is used again; without a try, the run's result is the error with its
    // class name, and nothing is logged.
    t.onFire = s.onFire;
    EXPECT_EQ(t.run(program(handlers, QStringLiteral("  C.OnClick := 'Click';\n  Fire('', C);\n"
                                                     "  R := F.ShowModal;\n  Log('not here');\n"))),
              QStringLiteral("Exception: boom"));
    EXPECT_TRUE(t.log.isEmpty());
}

TEST(Lifetime, AnErrorFromTheEventLoopIsRaisedBeforeTheNextStatement) {
    GuiScript s;
    s.onFire = [&](const QString&, mb::FmxQtObject* target) {
        // The window is shown first, and then the click is only queued, so Click runs later, while
        // the script is inside Pump.
        target->widget()->window()->show();
        click(target->widget(), true); // waits in the event queue
    };
    const QString handlers =
        QStringLiteral("procedure Click(Sender: TObject); begin RaiseException('late') end;\n");
    const QString body = QStringLiteral("  C.OnClick := 'Click';\n  Fire('', C);\n"
                                        "  try\n    Pump;\n    Log('not here');\n"
                                        "  except\n    Log('caught ' + ExceptionMessage);\n  end;\n");
    // The handler's error is raised at Pump, inside the try, so 'not here' is skipped and 'caught
    // late' is logged.
    EXPECT_EQ(s.run(program(handlers, body)), QString());
    EXPECT_EQ(s.log, (QStringList{"caught late"}));
}

TEST(Lifetime, TheModalPolicyAndAnAbortEndModalLoops) {
    QStringList cancelled;
    // The hook captures a local list by reference, so it is cleared at the end of the test before
    // that list goes out of scope.
    mb::setModalCancelledHook([&](const QString& what) { cancelled << what; });
    // Under the Cancel policy, ShowModal returns at once without showing anything: the log gets 2,
    // and the hook gets the form's name.
    mb::setModalPolicy(mb::ModalPolicy::Cancel);
    GuiScript console;
    EXPECT_EQ(console.run(program({}, QStringLiteral("  F.Name := 'Settings';\n"
                                                     "  Log(IntToStr(F.ShowModal));\n"))),
              QString());
    EXPECT_EQ(console.log, (QStringList{"2"}));
    EXPECT_EQ(cancelled, (QStringList{"Settings"}));
    // Back to Show so that the windows of the next two runs really open.
    mb::setModalPolicy(mb::ModalPolicy::Show);

    // An abort ends the loop with Cancel; later windows of the run are
    // answered Cancel at once, without a console line.
    GuiScript window;
    window.onFire = [](const QString&, mb::FmxQtObject*) {
        // Aborts every modal loop 20 ms after Fire, while the first ShowModal is running.
        QTimer::singleShot(20, [] { mb::ModalLoop::abortAll(); });
    };
    EXPECT_EQ(window.run(program({}, QStringLiteral("  Fire('', F);\n  Log(IntToStr(F.ShowModal));\n"
                                                    "  Log(IntToStr(F.ShowModal));\n"))),
              QString());
    // Both ShowModal calls answer 2. The hook count stays at one, so neither the abort nor the
    // second call reported a cancellation.
    EXPECT_EQ(window.log, (QStringList{"2", "2"}));
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_EQ(mb::ModalLoop::depth(), 0);
    // The next run shows its windows again.
    GuiScript next;
    // Closing the form 20 ms after Fire ends ShowModal without a result.
    next.onFire = [](const QString&, mb::FmxQtObject* target) {
        QPointer<QWidget> w = target->widget();
        QTimer::singleShot(20, [w] {
            if (w != nullptr)
                w->close();
        });
    };
    // ModalResult is set to 1 before ShowModal, and the logged 0 shows that ShowModal replaced it.
    EXPECT_EQ(next.run(program({}, QStringLiteral("  F.ModalResult := 1;\n  Fire('', F);\n"
                                                  "  Log(IntToStr(F.ShowModal));\n"))),
              QString());
    EXPECT_EQ(next.log, (QStringList{"0"})); // ShowModal starts at mrNone; closed without a result
    mb::setModalCancelledHook({});
}

TEST(Lifetime, NoHandlerRunsAfterItsRunAndTheScriptsWindowsAreFreed) {
    // The test creates the host object and deletes it itself; AddObject only lets the script reach
    // it as Ext.
    auto* host = new TTestControl; // the host's, not the script's
    int hostHandle = 0;
    {
        GuiScript s;
        s.script.AddObject(QStringLiteral("Ext"), host);
        const QString handlers =
            QStringLiteral("procedure Click(Sender: TObject); begin Log('click') end;\n");
        EXPECT_EQ(s.run(program(handlers, QStringLiteral("  Ext.OnClick := 'Click';\n"
                                                         "  C.OnClick := 'Click';\n"
                                                         "  TTestForm.Create(nil);\n"))),
                  QString());
        // The handle is taken while the script still exists, so it can be resolved again after the
        // script is gone.
        hostHandle = static_cast<int>(mb::ObjectHandles::handleOf(host));
        // The script's forms (and what hangs on them) are gone with the run.
        EXPECT_EQ(TTestForm::Alive, 0);
        // Only the host's control is left: C and both of the script's forms were freed when the
        // run ended.
        EXPECT_EQ(TTestControl::Alive, 1);
        // The run has ended, so the click must not run the script's Click handler, and nothing is
        // logged.
        click(host->widget());
        EXPECT_TRUE(s.log.isEmpty());
    }
    // The script (and its bridges) gone too: the object still works.
    click(host->widget());
    EXPECT_EQ(mb::ObjectHandles::resolve(static_cast<std::uint32_t>(hostHandle)), host);
    delete host;
}

TEST(Lifetime, BridgeAndObjectFreedInEitherOrder) {
    // The object first: its bridge, owned by the script, outlives it.
    {
        GuiScript s;
        const QString handlers =
            QStringLiteral("procedure Click(Sender: TObject); begin Log('click') end;\n");
        // F.Free also frees C while its OnClick bridge still exists; destroying the script
        // afterwards must then cope with the missing object.
        EXPECT_EQ(s.run(program(handlers, QStringLiteral("  C.OnClick := 'Click';\n  F.Free;\n"))),
                  QString());
    }
    // The script first, while the object lives on.
    auto* host = new TTestControl;
    {
        GuiScript s;
        s.script.AddObject(QStringLiteral("Ext"), host);
        // Assigned in a procedure's own script, then the script goes.
        const QString handlers =
            QStringLiteral("procedure Click(Sender: TObject); begin Log('click') end;\n");
        EXPECT_EQ(s.run(program(handlers, QStringLiteral("  Ext.OnClick := 'Click';\n"))), QString());
    }
    // Destroying the script removed the OnClick handler it had assigned to the host.
    EXPECT_FALSE(host->hasHandler(QStringLiteral("OnClick")));
    click(host->widget());
    delete host;
}

} // namespace

namespace {

// A window freed while it is shown modally: by a handler of its own, by a
// timer, with its owner. It goes at once and the call that showed it
// returns; a watchdog closes whatever still shows after two seconds, which
// fails the case.
TEST(Lifetime, AWindowFreedWhileItIsShownGoesAtOnce) {
    // Set explicitly so that every case really opens its window instead of being cancelled.
    mb::setModalPolicy(mb::ModalPolicy::Show);
    // Each Free handler first disables the timer through Quiet, so that it cannot fire again after
    // freeing its target. Gone then checks whether F can still be used.
    const QString handlers = QStringLiteral(
        "var O, F: TForm; B: TButton; T: TTimer; D: TOpenDialog; M: TPopupMenu; I: TMenuItem;\n"
        "procedure Quiet; begin if T <> nil then T.Enabled := False end;\n"
        "procedure FreeForm(Sender: TObject); begin Quiet; F.Free end;\n"
        "procedure ReleaseForm(Sender: TObject); begin Quiet; F.Release end;\n"
        "procedure FreeOwner(Sender: TObject); begin Quiet; O.Free end;\n"
        "procedure FreeDialog(Sender: TObject); begin Quiet; D.Free end;\n"
        "procedure FreeMenu(Sender: TObject); begin Quiet; M.Free end;\n"
        "procedure Gone; begin try F.Tag := 1; Log('form there') except Log('form gone') end end;\n");
    // F is created with owner O, so the 'its owner goes' case can free F by freeing O; Fire
    // arranges the delayed click on B.
    const QString form = QStringLiteral(
        "  F := TForm.CreateNew(O); F.Caption := 'Shown';\n"
        "  B := TButton.Create(F); B.Parent := F;\n"
        "  Fire('button', B);\n");
    // The timer has no owner, so freeing a form or dialog leaves it alone; each case that creates
    // it frees it with T.Free.
    const QString timer = QStringLiteral("  T := TTimer.Create(nil); T.Interval := 20;\n");
    const struct {
        const char* name;
        QString body;
        QStringList expected;
    } cases[] = {
        {"its button frees it", form + "  B.OnClick := 'FreeForm';\n  Log(IntToStr(F.ShowModal));\n  Gone;\n",
         {"2", "form gone"}},
        {"its button releases it", form + "  B.OnClick := 'ReleaseForm';\n  Log(IntToStr(F.ShowModal));\n  Gone;\n",
         {"2", "form gone"}},
        {"a timer frees it",
         form + timer + "  T.OnTimer := 'FreeForm';\n  Log(IntToStr(F.ShowModal));\n  Gone;\n  T.Free;\n",
         {"2", "form gone"}},
        {"its owner goes",
         "  O := TForm.CreateNew(nil);\n" + form +
             "  B.OnClick := 'FreeOwner';\n  Log(IntToStr(F.ShowModal));\n  Gone;\n",
         {"2", "form gone"}},
        {"a timer frees an open dialog",
         timer + "  D := TOpenDialog.Create(nil);\n  T.OnTimer := 'FreeDialog';\n"
                 "  if D.Execute then Log('confirmed') else Log('not confirmed');\n"
                 "  try D.Title := 'x'; Log('dialog there') except Log('dialog gone') end;\n  T.Free;\n",
         {"not confirmed", "dialog gone"}},
        {"a timer frees a pop-up menu",
         timer + "  M := TPopupMenu.Create(nil);\n  I := TMenuItem.Create(M); I.Text := 'Item'; I.Parent := M;\n"
                 "  T.OnTimer := 'FreeMenu';\n  M.Popup(20, 20);\n  Log('back');\n  T.Free;\n",
         {"back"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuiScript s;
        // Both timers below use guard as their context object, so any that have not fired are
        // cancelled when guard is destroyed at the end of the case, instead of firing during a
        // later one.
        QObject guard;
        // The button is clicked once the modal loop runs.
        s.onFire = [&](const QString&, mb::FmxQtObject* target) {
            QPointer<QWidget> w = target->widget();
            QTimer::singleShot(20, &guard, [w] {
                if (w != nullptr)
                    click(w);
            });
        };
        bool rescued = false;
        // Watchdog: after two seconds it closes any top-level window still visible and marks the
        // case as rescued, so a case that hangs still ends.
        QTimer::singleShot(2000, &guard, [&rescued] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) {
                    rescued = true;
                    w->close();
                }
        });
        EXPECT_EQ(s.run(QStringLiteral("var R: Integer;\n") + handlers + QStringLiteral("begin\n") + c.body +
                        QStringLiteral("end.\n")),
                  QString());
        EXPECT_EQ(s.log, c.expected);
        EXPECT_FALSE(rescued) << "the window stayed until it was closed";
        EXPECT_EQ(mb::ModalLoop::depth(), 0);
        // After each case, no top-level widget may still be visible.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }
}

} // namespace

namespace {

// A runaway recursion in an event handler, which runs deep inside the
// toolkit's event loop: it meets "Stack overflow" there, and the error
// reaches the script at the call that let the handler run.
TEST(Lifetime, ARunawayRecursionInAHandlerIsCaughtAroundShowModal) {
    mb::setModalPolicy(mb::ModalPolicy::Show);
    // The old limit is saved and a very large one set, so that the script's call-depth limit does
    // not stop Down before the stack overflow check is reached.
    const int saved = mb::TfsProcVariable::MaxCallDepth();
    mb::TfsProcVariable::SetMaxCallDepth(100000000);
    GuiScript s;
    s.onFire = [&](const QString&, mb::FmxQtObject* target) { clickSoon(target); };
    // Down always calls itself with N + 1 before its result can be computed, so the recursion
    // never ends by itself.
    const QString handlers = QStringLiteral(
        "function Down(N: Integer): Integer;\n"
        "begin Result := Length(IntToStr(Length(IntToStr(Down(N + 1))))) end;\n"
        "procedure Click(Sender: TObject); begin Down(0) end;\n");
    const QString body = QStringLiteral("  C.OnClick := 'Click';\n  Fire('', C);\n"
                                        "  try\n    R := F.ShowModal;\n    Log('no error');\n"
                                        "  except\n    Log(ExceptionClassName + ': ' + ExceptionMessage);\n"
                                        "  end;\n");
    EXPECT_EQ(s.run(program(handlers, body)), QString());
    // Restored right after the run, before the expectations, so later tests get the saved limit
    // back.
    mb::TfsProcVariable::SetMaxCallDepth(saved);
    // The overflow happens inside the handler, deep in the event loop, but it surfaces at
    // ShowModal under its own class name.
    EXPECT_EQ(s.log, (QStringList{"EStackOverflow: Stack overflow"}));
    EXPECT_EQ(mb::ModalLoop::depth(), 0);
}

} // namespace
