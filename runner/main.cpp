// MallowbrineEx: runs one script per start, in a window or, without a
// display, on the console.

#include "engine/builtins/ShowMessageHook.h"
#include "engine/modules/ScriptModules.h"
#include "engine/runtime/Interrupt.h"
#include "engine/runtime/ModalLoop.h"
#include "runner/console/ConsoleFront.h"
#include "runner/core/ExitStatus.h"
#include "runner/core/RunnerEngine.h"
#include "runner/core/ScriptRun.h"
#include "runner/core/TMF.h"
#include "runner/library/RunControl.h"
#include "runner/platform/AbortSignals.h"
#include "runner/platform/ConsoleMode.h"
#include "runner/platform/DisplayProbe.h"
#include "runner/platform/ProgramArgs.h"
#include "runner/platform/QuickExit.h"
#include "runner/platform/ToolkitExit.h"
#include "runner/window/MainWindow.h"
#include "shared/platform/DataPaths.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// SIGINT, SIGTERM and SIGHUP do what the Abort button does, also while the
// script runs without ever returning to the event loop; only lock-free stores
// happen here. The interpreter is asked first: a run about to begin looks at
// that request after clearing Aborted.
void abortFromSignal() {
    mb::requestScriptInterrupt();
    mb::MF().Aborted.store(true);
}

int exitStatusOf(const mb::ScriptRun& run) {
    return mb::exitStatus(run.outcome(), mb::library::ExitCode());
}

// After an abort the program waits this long for a reader of standard output
// that takes nothing (less, a stalled pipe) before it ends without the lines
// still on their way.
constexpr int kReaderPatienceMs = 1000;

int runOnConsole(mb::TMF& mf, mb::ScriptRun& run, const QString& notice) {
    mb::platform::ignoreBrokenPipe();
    mb::ConsoleFront front(stdout, &mf.Aborted);
    mf.setSink(&front);
    if (!notice.isEmpty())
        mf.Log(mb::TMF::lvWarning, notice);
    // No window to show a message box in: the script's message is a line of its log.
    mb::setShowMessageHook([&mf](const QString& text) { mf.Log(mb::TMF::lvScript, text); });
    // Nobody could answer a modal window: it is cancelled at once, with a line.
    mb::setModalPolicy(mb::ModalPolicy::Cancel);
    mb::setModalCancelledHook([&mf](const QString& what) {
        mf.Log(mb::TMF::lvWarning, QStringLiteral("Console mode: \"%1\" cancelled").arg(what));
    });
    mb::ConsoleFront::installMessageHandler(&mf.Aborted);
    run.StartupTimerTimer();
    // A signal still ends this wait for the reader.
    front.drain(kReaderPatienceMs);
    mb::platform::removeAbortSignals();
    mb::ConsoleFront::removeMessageHandler();
    mb::setModalCancelledHook({});
    mb::setShowMessageHook({});
    mf.setSink(nullptr);
    return exitStatusOf(run);
}

int runInWindow(QApplication& app, mb::TMF& mf, mb::ScriptRun& run) {
    // A lost display (a logout, a dropped ssh -X) is an abort, as SIGHUP is:
    // the run's lines are logged and its log file written, and the program
    // ends with the status of an aborted run, or the one the run earned.
    mb::platform::setToolkitExitHandler([&run] {
        run.endAtOnce(QStringLiteral("The display is gone (%1): the run is aborted")
                          .arg(mb::platform::displayVariables()));
        return exitStatusOf(run);
    });
    mb::MainWindow window(mf.VerNum);
    mf.setSink(&window);
    window.setAbortHandler([&run] { return run.btnAbortClick(); });
    // A signal (a logout, "systemctl stop", Ctrl+C in the terminal that
    // started the window) aborts the run, then the program ends: nobody may
    // be there to close the window.
    std::unique_ptr<QSocketNotifier> signalled;
    if (const int fd = mb::platform::abortSignalFd(); fd >= 0) {
        signalled = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(signalled.get(), &QSocketNotifier::activated, &window, [&] {
            signalled->setEnabled(false);
            window.abortAndClose();
        });
    }
    window.show();
    QTimer::singleShot(100, &window, [&] {
        if (!window.closing())
            window.runGuarded([&run] { run.StartupTimerTimer(); });
    });
    app.exec();
    signalled.reset();
    mb::platform::removeAbortSignals();
    mf.setSink(nullptr);
    const int status = exitStatusOf(run);
    mb::platform::setToolkitExitHandler([status] { return status; });
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // First of all a signal does what the Abort button does: one that comes
    // while the program starts up (opening the display takes a while) stops
    // the run before its first statement instead of ending the program
    // without a line. (The run state is made first: the handler only stores
    // into it.)
    mb::MF();
    mb::platform::installAbortSignals(&abortFromSignal);

    // Every argument is the script's: copy them before Qt reads options such
    // as -style or -platform out of argv.
    const QStringList args = mb::platform::programArguments(argc, argv);
    bool console = mb::platform::consoleModeSelected();

    // Jobs started by cron or a service have no runtime folder; the toolkit
    // would complain on standard error, which in console mode holds only the log.
    mb::provideRuntimeDir();

    // A display that cannot be opened would end the program before the
    // script runs: the script runs on the console instead.
    QString notice;
    if (!console && !mb::platform::displayCanBeOpened(argv[0])) {
        console = true;
        notice = QStringLiteral("The display cannot be opened (%1): running in console mode")
                     .arg(mb::platform::displayVariables());
    }

    std::vector<char*> qtArgv{argv[0]};
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    if (console) {
        // The script's GUI classes still need an application: one without a screen.
        qtArgv.push_back(platformOption);
        qtArgv.push_back(offscreen);
    }
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;
    auto app = std::make_unique<QApplication>(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("Mallowbrine"));

    mb::initRunnerScriptEngine();
    mb::TMF& mf = mb::MF();
    mf.FormCreate(args);
    int code = 0;
    {
        mb::ScriptRun run(mf);
        code = console ? runOnConsole(mf, run, notice) : runInWindow(*app, mf, run);
        // The console run ends here; what follows only gives memory back (the
        // objects of a large script take a second).
        if (console)
            mb::platform::quickExit(code);
    }
    mb::finalizeScriptEngine();
    // The toolkit goes (its display may be gone by now too), then exit is the
    // C library's again.
    app.reset();
    mb::platform::setToolkitExitHandler({});
    return code;
}
