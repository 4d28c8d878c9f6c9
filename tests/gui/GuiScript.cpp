/*
 * Backs the widget-test harness. Two host classes count their live instances in static Alive
 * counters. The form runs a modal loop that ends when its window hides. A host window serves as
 * the dialog parent while it exists. GuiScript builds a script under the global unit that has Log,
 * Fire and Pump, plus the two classes with every control event. run compiles and executes, then
 * raises any error left pending by an event handler. It reports an uncaught ScriptError as "Class:
 * message", and finishScriptRun runs on both success and error.
 */
#include "GuiScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/events/TfsEventBridges.h"
#include "engine/gui/GuiModules.h"
#include "engine/gui/dialogs/DialogOwner.h"
#include "engine/gui/framework/ScriptWindowsBlocked.h"
#include "engine/modules/ScriptModules.h"
#include "engine/modules/core/FrameworkCall.h"
#include "engine/objects/HostClass.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/PendingError.h"
#include "engine/runtime/RunEnd.h"
#include "engine/values/ScriptError.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace guitest {

using namespace mb;

// The counters are shared across all scripts in the process. Each constructor adds one and each
// destructor removes one, so a test can check that objects were freed.
int TTestControl::Alive = 0;
int TTestForm::Alive = 0;

// The CountingEdit becomes this control's widget. edit() static_casts widget() back to it and
// relies on this.
TTestControl::TTestControl() : TTextControl(new CountingEdit) {
    ++Alive;
}

TTestControl::~TTestControl() {
    --Alive;
}

QString TTestControl::Text() const {
    return edit().text();
}

void TTestControl::SetText(const QString& text) {
    edit().setText(text);
}

TTestForm::TTestForm() {
    ++Alive;
    widget()->resize(200, 120);
}

TTestForm::~TTestForm() {
    --Alive;
}

// When the loop may not show the window, 2 is returned without showing it. An empty Name falls
// back to "TTestForm".
int TTestForm::ShowModal() {
    if (!ModalLoop::mayShow(Name.isEmpty() ? QStringLiteral("TTestForm") : Name))
        return 2;
    QWidget* w = widget();
    // Reset so that a result from an earlier showing is not returned again.
    ModalResult = 0;
    ModalLoop loop;
    // The loop ends when the window hides.
    struct HideWatch : QObject {
        ModalLoop* loop;
        // Returning false lets the Hide event still reach the widget.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide)
                loop->finish();
            return false;
        }
    } watch;
    watch.loop = &loop;
    w->installEventFilter(&watch);
    // The blocking of the script's other windows lasts exactly as long as the loop.
    const ScriptWindowsBlocked blocked(w);
    w->show();
    const bool finished = loop.exec() == ModalLoop::Result::Finished;
    // The watch is removed before the closing hide(), so that hide never reaches a loop that has
    // already returned.
    w->removeEventFilter(&watch);
    w->hide();
    return finished ? ModalResult : 2;
}

const HostClass& testControlClass() {
    // Built on first call and shared afterwards. Its ancestor is the text control class.
    static const HostClass c(std::in_place_type<TTestControl>, QStringLiteral("TTestControl"),
                             &textControlClass());
    return c;
}

const HostClass& testFormClass() {
    // ModalResult is published so the script can set the value ShowModal returns.
    static const HostClass c(std::in_place_type<TTestForm>, QStringLiteral("TTestForm"), &controlClass(),
                             [](HostClass& h) {
                                 publishFmxEvent(h, "OnClose");
                                 publishFmxEvent(h, "OnCloseQuery");
                                 h.publish(QStringLiteral("ModalResult"), &TTestForm::ModalResult);
                             });
    return c;
}

void initGuiEngine() {
    initScriptEngine(&gui::registerGuiModules);
}

// The test fails if the window does not become active. Until it is destroyed it is the window the
// script's dialogs open on.
HostWindow::HostWindow() {
    setWindowTitle(QStringLiteral("log"));
    setGeometry(20, 20, 480, 320);
    show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    mb::setHostDialogWindow(this);
}

HostWindow::~HostWindow() {
    // Cleared so that no dialog is given a window that no longer exists.
    mb::setHostDialogWindow(nullptr);
}

namespace {

// Each event name is paired with the bridge class whose handler signature it uses, and all of them
// are added to one class.
void addControlEvents(TfsClassVariable* cls) {
    struct Event {
        const char* name;
        TfsEventClass bridge;
    } events[] = {
        {"OnClick", eventClass<TfsNotifyEvent>()},        {"OnDblClick", eventClass<TfsNotifyEvent>()},
        {"OnMouseDown", eventClass<TfsMouseEvent>()},     {"OnMouseUp", eventClass<TfsMouseEvent>()},
        {"OnMouseMove", eventClass<TfsMouseMoveEvent>()}, {"OnMouseWheel", eventClass<TfsMouseWheelEvent>()},
        {"OnMouseEnter", eventClass<TfsNotifyEvent>()},   {"OnMouseLeave", eventClass<TfsNotifyEvent>()},
        {"OnKeyDown", eventClass<TfsKeyEvent>()},         {"OnKeyUp", eventClass<TfsKeyEvent>()},
        {"OnCanFocus", eventClass<TfsCanFocusEvent>()},   {"OnEnter", eventClass<TfsNotifyEvent>()},
        {"OnExit", eventClass<TfsNotifyEvent>()},         {"OnResize", eventClass<TfsNotifyEvent>()},
        {"OnPaint", eventClass<TfsOnPaintEvent>()},       {"OnPainting", eventClass<TfsOnPaintEvent>()},
        {"OnDragEnter", eventClass<TfsDragDropEvent>()},  {"OnDragOver", eventClass<TfsDragOverEvent>()},
        {"OnDragDrop", eventClass<TfsDragDropEvent>()},   {"OnDragLeave", eventClass<TfsNotifyEvent>()},
        {"OnClose", eventClass<TfsCloseEvent>()},         {"OnCloseQuery", eventClass<TfsCloseQueryEvent>()},
    };
    for (const Event& e : events)
        cls->AddEvent(QString::fromLatin1(e.name), e.bridge);
}

} // namespace

// The engine is started before the script is parented to the global unit.
GuiScript::GuiScript() {
    initGuiEngine();
    script.SetParent(ScriptGlobalUnit());
    script.AddMethod(
        QStringLiteral("procedure Log(Line: string)"),
        TfsCallMethodEvent([this](ScriptObject*, const HostClass*, const QString&, Variant& params) {
            log << params.arrayElement(0).toString();
            return Variant();
        }));
    script.AddMethod(
        QStringLiteral("procedure Fire(What: string; Target: TObject)"),
        TfsCallMethodEvent([this](ScriptObject*, const HostClass*, const QString&, Variant& params) {
            const QString what = params.arrayElement(0).toString();
            // The target is null when the argument is not an FmxQtObject. Either way it is passed
            // to frameworkCall and onFire, and onFire is skipped when unset.
            auto* target = dynamic_cast<FmxQtObject*>(params.arrayElement(1).toObject());
            frameworkCall(target, [&] {
                if (onFire)
                    onFire(what, target);
            });
            return Variant();
        }));
    // Lets the event loop run without being a call into the framework: an
    // event handler's error waits for the next statement.
    script.AddMethod(QStringLiteral("procedure Pump"),
                     TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant&) {
                         // Events are processed outside frameworkCall, unlike Fire and ShowModal.
                         QCoreApplication::processEvents();
                         return Variant();
                     }));
    // The test classes find TComponent's Create and TFmxObject's members
    // through their ancestor.
    addControlEvents(script.AddClass(&testControlClass(), QStringLiteral("TFmxObject")));
    TfsClassVariable* form = script.AddClass(&testFormClass(), QStringLiteral("TFmxObject"));
    addControlEvents(form);
    form->AddMethod(QStringLiteral("function ShowModal: Integer"),
                    TfsCallMethodEvent([](ScriptObject* o, const HostClass*, const QString&, Variant&) {
                        // The call runs as a framework call. dynamic_cast to a reference throws
                        // std::bad_cast if o is not a TTestForm.
                        return Variant(
                            frameworkCall(o, [&] { return dynamic_cast<TTestForm&>(*o).ShowModal(); }));
                    }));
}

GuiScript::~GuiScript() = default;

QString GuiScript::run(const QString& source) {
    // Lines are split on '\n' only.
    script.SetLines(source.split(QLatin1Char('\n')));
    if (!script.Compile()) {
        // The part of ErrorPos before ':' is a 1-based line number, used to quote the failing
        // source line. value() yields an empty line when that number is out of range.
        const int line = script.ErrorPos().section(QLatin1Char(':'), 0, 0).toInt();
        ADD_FAILURE() << "compile: " << script.ErrorMsg().toStdString() << " at "
                      << script.ErrorPos().toStdString()
                      << " in: " << script.Lines().value(line - 1).toStdString();
        return QStringLiteral("compile error");
    }
    QString error;
    try {
        script.Execute();
        // After Execute returns, an error an event handler left pending is thrown here and caught
        // like any other.
        raisePendingScriptError();
    } catch (const ScriptError& e) {
        error = e.className() + QStringLiteral(": ") + e.message();
    }
    finishScriptRun();
    return error;
}

} // namespace guitest
