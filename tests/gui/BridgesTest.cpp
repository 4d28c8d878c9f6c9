// Each bridge kind fired by the Qt events of a control's widget: what the
// handler receives and what it hands back.
#include "GuiScript.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;

namespace {

// sendEvent delivers synchronously, so any script handler bound to the event has run before this
// returns.
void send(QWidget* w, QEvent& e) {
    QCoreApplication::sendEvent(w, &e);
}

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The global position is derived from the local one, so both agree wherever the window sits.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, mods);
    send(w, e);
}

void key(QWidget* w, QEvent::Type type, int k, const QString& text,
         Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, k, mods, text);
    send(w, e);
}

// A script that makes C (a TTestControl on a shown form F), binds handlers
// and asks the test to raise events on C's widget.
QString program(const QString& handlers, const QString& body) {
    // Handlers go between the variable declarations and begin, so a case can declare its own
    // globals (Resized, Painted, Kept). The body runs after C is parented to F.
    return QStringLiteral("var F: TTestForm; C: TTestControl;\n") + handlers +
           QStringLiteral("begin\n"
                          "  F := TTestForm.Create(nil);\n"
                          "  C := TTestControl.Create(F);\n"
                          "  C.Parent := F;\n") +
           body + QStringLiteral("end.\n");
}

// One bridge kind: the script source of H, the property it is assigned to, the Qt events that
// should fire it, and the lines H must log, in order.
struct BridgeCase {
    const char* name;
    const char* handler; // the procedure H
    const char* event;
    std::function<void(QWidget*)> raise;
    QStringList expected;
};

TEST(Bridges, EachKindHandsItsArgumentsToTheHandler) {
    // The expected numbers read like this: a release with no buttons held and Control gives Shift
    // 4, the same as the wheel with Control, while a key with Shift gives 1.
    const BridgeCase cases[] = {
        {"notify",
         "procedure H(Sender: TObject); begin Log(Sender.ClassName) end;",
         "OnClick",
         [](QWidget* w) {
             // A click needs both the press and the release; the release reports no buttons still
             // held.
             mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {3, 3});
             mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {3, 3});
         },
         {"TTestControl"}},
        {"mouse",
         "procedure H(Sender: TObject; Button, Shift: Integer; X, Y: Single);\n"
         "begin Log(IntToStr(Button) + ' ' + IntToStr(Shift) + ' ' + FloatToStr(X) + ' ' + FloatToStr(Y)) "
         "end;",
         "OnMouseDown",
         [](QWidget* w) {
             // A right press at (5, 7) with Shift is expected as Button 1, Shift 17, X 5, Y 7.
             mouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 7}, Qt::ShiftModifier);
         },
         {"1 17 5 7"}},
        {"mouse up",
         "procedure H(Sender: TObject; Button, Shift: Integer; X, Y: Single);\n"
         "begin Log(IntToStr(Button) + ' ' + IntToStr(Shift)) end;",
         "OnMouseUp",
         [](QWidget* w) {
             mouse(w, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {1, 1});
             // Control is only on the release, and the handler logs only on mouse up, so Shift is
             // expected as 4.
             mouse(w, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {1, 1},
                   Qt::ControlModifier);
         },
         {"2 4"}},
        {"mouse move",
         "procedure H(Sender: TObject; Shift: Integer; X, Y: Single);\n"
         "begin Log(IntToStr(Shift) + ' ' + FloatToStr(X) + ' ' + FloatToStr(Y)) end;",
         "OnMouseMove",
         [](QWidget* w) {
             // A move with the left button held and Alt is expected as Shift 10 at (9, 4).
             mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {9, 4}, Qt::AltModifier);
         },
         {"10 9 4"}},
        {"double click",
         "procedure H(Sender: TObject); begin Log('double') end;",
         "OnDblClick",
         [](QWidget* w) {
             mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {2, 2});
         },
         {"double"}},
        {"key",
         "procedure H(Sender: TObject; var Key: Integer; var KeyChar: Char; Shift: Integer);\n"
         "begin Log(IntToStr(Key) + ' [' + KeyChar + '] ' + IntToStr(Shift)) end;",
         "OnKeyDown",
         [](QWidget* w) {
             // Three presses give three log lines. F5 has no text, so KeyChar is the null
             // character, written with QChar() in the expected line. Shift-"!" is expected as Key
             // 49 with Shift 1.
             key(w, QEvent::KeyPress, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
             key(w, QEvent::KeyPress, Qt::Key_F5, QString());
             key(w, QEvent::KeyPress, Qt::Key_Exclam, QStringLiteral("!"), Qt::ShiftModifier);
         },
         {"65 [A] 1", QStringLiteral("116 [%1] 0").arg(QChar()), "49 [!] 1"}},
        {"key up",
         "procedure H(Sender: TObject; var Key: Integer; var KeyChar: Char; Shift: Integer);\n"
         "begin Log(IntToStr(Key)) end;",
         "OnKeyUp",
         [](QWidget* w) { key(w, QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r")); },
         {"13"}},
        {"wheel",
         "procedure H(Sender: TObject; Shift, WheelDelta: Integer; var Handled: Boolean);\n"
         "begin Log(IntToStr(Shift) + ' ' + IntToStr(WheelDelta)) end;",
         "OnMouseWheel",
         [](QWidget* w) {
             // A downward step of -120 with Control is expected as WheelDelta -120 and Shift 4.
             QWheelEvent e(QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), QPoint(), QPoint(0, -120),
                           Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
             send(w, e);
         },
         {"4 -120"}},
        {"resize",
         "var Resized: Boolean;\n"
         "procedure H(Sender: TObject); begin if not Resized then Log('resized'); Resized := True end;",
         "OnResize",
         [](QWidget* w) {
             // Showing first and growing the width by 10 makes the resize a real size change.
             // Resized limits the log to one line, because several resize events may arrive.
             w->window()->show();
             w->resize(w->width() + 10, 30);
         },
         {"resized"}},
        {"paint",
         "var Painted: Boolean;\n"
         "procedure H(Sender: TObject; Canvas: TObject; ARect: TfsRectF);\n"
         "begin if not Painted then Log(FloatToStr(ARect.Right) + 'x' + FloatToStr(ARect.Bottom)); Painted "
         ":= True "
         "end;",
         "OnPaint",
         [](QWidget* w) {
             // Sizes the widget before showing it so the painted rectangle is 40x20. The exposure
             // wait lets repaint actually paint. ASSERT_TRUE here leaves only this lambda.
             w->resize(40, 20);
             w->window()->show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
             w->repaint();
         },
         {"40x20"}},
        {"focus",
         "procedure H(Sender: TObject; var ACanFocus: Boolean); begin if ACanFocus then Log('asked') end;",
         "OnCanFocus",
         [](QWidget* w) {
             // A bare FocusIn is enough to ask OnCanFocus, and the handler sees ACanFocus as True.
             QFocusEvent e(QEvent::FocusIn);
             send(w, e);
         },
         {"asked"}},
        {"drag over",
         "procedure H(Sender: TObject; Data: TfsDragObject; Point: TfsPointF; var Accept: Boolean);\n"
         "begin Log(Data.Files[0] + ' ' + FloatToStr(Point.pX) + ',' + FloatToStr(Point.pY)) end;",
         "OnDragOver",
         [](QWidget* w) {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
             // The enter precedes the move, as in a real drag. The handler sees the file path and
             // the move's point (6, 8).
             QDragEnterEvent enter(QPoint(6, 8), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             send(w, enter);
             QDragMoveEvent e(QPoint(6, 8), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             send(w, e);
         },
         {"/tmp/a.txt 6,8"}},
        {"drag drop",
         "procedure H(Sender: TObject; Data: TfsDragObject; Point: TfsPointF);\n"
         "begin Log(Data.Data + ' ' + IntToStr(Data.Files.Count)) end;",
         "OnDragDrop",
         [](QWidget* w) {
             QMimeData mime;
             // Only text is set and no URLs, so Data.Data is the text and Files.Count is 0.
             mime.setText(QStringLiteral("dropped"));
             QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             send(w, enter);
             QDropEvent e(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             send(w, e);
         },
         {"dropped 0"}},
    };
    // Each case gets a fresh GuiScript. The script's Fire('', C) calls onFire, which raises the
    // case's events on C's widget. run returns the script error text, which is empty on success.
    for (const BridgeCase& c : cases) {
        GuiScript s;
        s.onFire = [&](const QString&, mb::FmxQtObject* target) { c.raise(target->widget()); };
        const QString error = s.run(program(QString::fromLatin1(c.handler),
                                            QStringLiteral("  C.%1 := 'H';\n  Fire('', C);\n").arg(c.event)));
        EXPECT_EQ(error, QString()) << c.name;
        EXPECT_EQ(s.log, c.expected) << c.name;
    }
}

// Each case runs H on an "a" press followed by Escape, then logs the edit's text. Changing KeyChar
// replaces the typed character, and zeroing Key or KeyChar swallows it.
TEST(Bridges, KeyHandlersChangeOrSwallowTheKey) {
    struct Case {
        const char* name;
        const char* body; // of procedure H(Sender; var Key: Integer; var KeyChar: <type>; Shift)
        const char* keyCharType;
        // These are expected values; "B" comes from the Variant case, where assigning the code 66
        // types that character.
        QString typed; // what the edit holds after "a" and Escape
    } cases[] = {
        {"left alone", "", "Char", "a"},
        {"KeyChar as text", "if KeyChar = 'a' then KeyChar := 'b';", "Char", "b"},
        {"KeyChar as a code", "if Key = 65 then KeyChar := 66;", "Variant", "B"},
        {"KeyChar as an empty text", "KeyChar := '';", "String", ""},
        {"Key 0 swallows", "Key := 0;", "Char", ""},
        {"KeyChar 0 swallows", "if Key = 65 then KeyChar := #0;", "Char", ""},
    };
    for (const Case& c : cases) {
        GuiScript s;
        CountingEdit* edit = nullptr;
        s.onFire = [&](const QString&, mb::FmxQtObject* target) {
            // The events go to the control's inner edit rather than its widget, so the edit's own
            // text shows the effect.
            edit = &static_cast<TTestControl*>(target)->edit();
            key(edit, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
            key(edit, QEvent::KeyPress, Qt::Key_Escape, QString());
        };
        const QString handler =
            QStringLiteral(
                "procedure H(Sender: TObject; var Key: Integer; var KeyChar: %1; Shift: Integer);\n"
                "begin %2 end;\n")
                .arg(QLatin1String(c.keyCharType), QLatin1String(c.body));
        EXPECT_EQ(s.run(program(handler, QStringLiteral("  C.OnKeyDown := 'H';\n  Fire('', C);\n"
                                                        "  Log(C.Text);\n"))),
                  QString())
            << c.name;
        EXPECT_EQ(s.log, QStringList{c.typed}) << c.name;
    }
}

// One script fires four scenarios, told apart by the first argument of Fire. Each scenario checks
// how a var argument set by a handler changes the widget's response.
TEST(Bridges, VarArgumentsDecideWhatTheWidgetDoes) {
    GuiScript s;
    int wheelsAfterHandled = -1;
    bool acceptedDrag = false, refusedDrag = true;
    s.onFire = [&](const QString& what, mb::FmxQtObject* target) {
        QWidget* w = target->widget();
        if (what == QLatin1String("wheel")) {
            QWheelEvent e(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            send(w, e);
            // Wheel sets Handled to True, so the edit's wheel counter must stay at 0.
            wheelsAfterHandled = static_cast<TTestControl*>(target)->edit().wheels;
        } else if (what == QLatin1String("drag")) {
            QMimeData mime;
            QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            send(w, enter);
            QDragMoveEvent yes(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            send(w, yes);
            // Over accepts only when pX < 10, so the move at x 1 is accepted and the move at x 50
            // is refused.
            acceptedDrag = yes.isAccepted();
            QDragMoveEvent no(QPoint(50, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            send(w, no);
            refusedDrag = !no.isAccepted();
        } else if (what == QLatin1String("close")) {
            w->show();
            w->close();
            // The form is closed three times with different Tags. At Tag 1 the close query
            // refuses, at Tag 2 the Action is set to 0, and both leave the form visible. At Tag 3
            // the close goes ahead.
            EXPECT_EQ(w->isVisible(), target->Tag != 3) << target->Tag;
        } else if (what == QLatin1String("focus")) {
            w->window()->show();
            // The window is shown and made active so that the focus could otherwise be taken; only
            // the NoFocus handler's False answer keeps it away.
            QApplication::setActiveWindow(w->window());
            w->setFocus();
            EXPECT_FALSE(w->hasFocus());
        }
    };
    const QString handlers = QStringLiteral(
        "procedure Wheel(Sender: TObject; Shift, WheelDelta: Integer; var Handled: Boolean); begin Handled "
        ":= True end;\n"
        "procedure Over(Sender: TObject; Data: TfsDragObject; Point: TfsPointF; var Accept: Boolean);\n"
        "begin Accept := Point.pX < 10 end;\n"
        "procedure Query(Sender: TObject; var CanClose: Boolean); begin CanClose := TTestForm(Sender).Tag <> "
        "1 end;\n"
        "procedure Closing(Sender: TObject; var Action: Integer); begin if TTestForm(Sender).Tag = 2 then "
        "Action := 0 end;\n"
        "procedure NoFocus(Sender: TObject; var ACanFocus: Boolean); begin ACanFocus := False end;\n");
    const QString body = QStringLiteral("  C.OnMouseWheel := 'Wheel';\n  Fire('wheel', C);\n"
                                        "  C.OnDragOver := 'Over';\n  Fire('drag', C);\n"
                                        "  F.OnCloseQuery := 'Query';\n  F.OnClose := 'Closing';\n"
                                        "  F.Tag := 1;\n  Fire('close', F);\n" // the query keeps it open
                                        "  F.Tag := 2;\n  Fire('close', F);\n" // caNone keeps it open
                                        "  F.Tag := 3;\n  Fire('close', F);\n" // caHide closes it
                                        "  C.OnCanFocus := 'NoFocus';\n  Fire('focus', C);\n");
    EXPECT_EQ(s.run(program(handlers, body)), QString());
    EXPECT_EQ(wheelsAfterHandled, 0); // handled: the widget did not scroll
    EXPECT_TRUE(acceptedDrag);
    EXPECT_TRUE(refusedDrag);
}

// The rectangle handed to a paint handler stops being valid once the handler returns. Reading a
// kept copy raises an error, which the script catches and logs.
TEST(Bridges, APaintRectangleIsGoneAfterTheHandler) {
    GuiScript s;
    s.onFire = [](const QString&, mb::FmxQtObject* target) {
        target->widget()->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(target->widget()->window()));
        target->widget()->repaint();
    };
    const QString handlers =
        QStringLiteral("var Kept: TfsRectF;\n"
                       "procedure Paint(Sender: TObject; Canvas: TObject; ARect: TfsRectF);\n"
                       "begin Kept := ARect end;\n");
    const QString body = QStringLiteral("  C.OnPaint := 'Paint';\n  Fire('', C);\n"
                                        "  try\n    Log(FloatToStr(Kept.Right));\n  except\n"
                                        "    Log(ExceptionMessage);\n  end;\n");
    EXPECT_EQ(s.run(program(handlers, body)), QString());
    ASSERT_EQ(s.log.size(), 1);
    // Only the prefix is compared, because the rest of the message is not fixed here.
    EXPECT_TRUE(s.log[0].startsWith(QLatin1String("Invalid object reference"))) << s.log[0].toStdString();
}

// Click calls Fire itself, which raises another click while Click is still running. That nested
// click must not run the handler again, so Runs ends at 1.
TEST(Bridges, AHandlerIsNotReenteredByItsOwnEvent) {
    GuiScript s;
    s.onFire = [](const QString&, mb::FmxQtObject* target) {
        QWidget* w = target->widget();
        mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {1, 1});
        mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {1, 1});
    };
    const QString handlers = QStringLiteral("var Runs: Integer;\n"
                                            "procedure Click(Sender: TObject);\n"
                                            "begin Runs := Runs + 1; Fire('', C) end;\n");
    EXPECT_EQ(s.run(program(handlers, QStringLiteral("  C.OnClick := 'Click';\n  Fire('', C);\n"
                                                     "  Log(IntToStr(Runs));\n"))),
              QString());
    EXPECT_EQ(s.log, QStringList{"1"});
}

TEST(Bridges, AssigningZeroEmptiesTheSlotAndAProcedureReplacesIt) {
    GuiScript s;
    s.onFire = [](const QString&, mb::FmxQtObject* target) {
        QWidget* w = target->widget();
        mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {1, 1});
        mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {1, 1});
    };
    const QString handlers = QStringLiteral("procedure A(Sender: TObject); begin Log('A') end;\n"
                                            "procedure B(Sender: TObject); begin Log('B') end;\n");
    // Assigning 'B' replaces A instead of adding to it, and '0' leaves no handler, so the third
    // Fire logs nothing.
    EXPECT_EQ(s.run(program(handlers, QStringLiteral("  C.OnClick := 'A';\n  Fire('', C);\n"
                                                     "  C.OnClick := 'B';\n  Fire('', C);\n"
                                                     "  C.OnClick := '0';\n  Fire('', C);\n"))),
              QString());
    EXPECT_EQ(s.log, (QStringList{"A", "B"}));
}

} // namespace
