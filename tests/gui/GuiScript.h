#pragma once

// A PascalScript run under the global script with the GUI modules, for the
// widget tests: procedure Log(Line: string) collects lines, procedure
// Fire(What: string; Target: TObject) calls back into the test (as a call of
// the script into the framework: an event handler's error it lets happen is
// raised when it returns), procedure Pump runs the event loop (an error
// there waits for the next statement), and two test classes stand
// for a control and a form:
//
//   TTestControl  a text control over a QLineEdit, with every event of a
//                 control registered with its bridge class
//   TTestForm     a top-level window with OnClose and OnCloseQuery and
//                 "function ShowModal: Integer", run in a modal loop until
//                 the window hides (ModalResult set by the script)
//
// The run ends as MallowbrineEx ends it: a pending error is raised, then
// finishScriptRun tidies up.

#include "engine/gui/framework/TControl.h"
#include "engine/script/TfsScript.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace guitest {

// A line edit that counts the wheel events that reach it.
class CountingEdit : public QLineEdit {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* e) override {
        ++wheels;
        QLineEdit::wheelEvent(e);
    }
};

class TTestControl : public mb::TTextControl {
public:
    TTestControl();
    ~TTestControl() override;
    CountingEdit& edit() const { return *static_cast<CountingEdit*>(widget()); }
    QString Text() const override;
    void SetText(const QString& text) override;
    static int Alive;
};

class TTestForm : public mb::TControl {
public:
    TTestForm();
    ~TTestForm() override;
    int ModalResult = 0;
    // Shows the window modally; mrCancel (2) when it may not show.
    int ShowModal();
    static int Alive;
};

const mb::HostClass& testControlClass();
const mb::HostClass& testFormClass();

class GuiScript {
public:
    GuiScript();
    ~GuiScript();

    // Compiles and runs; the uncaught error ("Class: message"), or "".
    // A compile error fails the test.
    QString run(const QString& source);

    mb::TfsScript script;
    QStringList log;
    std::function<void(const QString& what, mb::FmxQtObject* target)> onFire;
};

// Starts the engine with the GUI modules (once per process).
void initGuiEngine();

// A window that stands for the program's log window (titled "log"): shown,
// active, and the window the script's dialogs open on until it goes.
class HostWindow : public QWidget {
public:
    HostWindow();
    ~HostWindow() override;
};

} // namespace guitest
