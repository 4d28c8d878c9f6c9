#include "ScriptTarget.h"

#include "Confinement.h"
#include "FuzzSupport.h"

#include "engine/builtins/ShowMessageHook.h"
#include "engine/language/LanguageRegistry.h"
#include "engine/modules/ScriptModules.h"
#include "engine/modules/core/TStringList.h"
#include "engine/runtime/Interrupt.h"
#include "engine/script/TfsScript.h"
#include "runner/api/ScriptApi.h"
#include "runner/core/ScriptText.h"
#include "runner/core/TMF.h"

#include <QDir>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace fuzz {

namespace {

// Statements one input may run; a loop whose body holds no statement is
// stopped by the time limit instead.
constexpr int kStatementBudget = 20000;
constexpr auto kTimeLimit = std::chrono::milliseconds(300);

// Turns a run that outlives its time limit into an interrupt request, the
// way Ctrl+C stops a console run; host code that loops (a listing, a
// transfer) sees the run aborted.
class Watchdog {
public:
    Watchdog() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const auto due = deadline_.load();
                if (due != 0 && now() > due) {
                    deadline_.store(0);
                    mb::MF().Aborted = true;
                    mb::requestScriptInterrupt();
                }
            }
        }).detach();
    }
    void arm() {
        deadline_.store(now() + std::chrono::duration_cast<std::chrono::nanoseconds>(kTimeLimit).count());
    }
    void disarm() {
        deadline_.store(0);
        mb::clearScriptInterrupt();
        mb::MF().Aborted = false;
    }

private:
    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<std::int64_t> deadline_{0};
};

Watchdog& watchdog() {
    static Watchdog* w = new Watchdog; // lives as long as its thread
    return *w;
}

// What a script finds in "Parameters".
mb::TStringList& parameters() {
    static mb::TStringList* list = [] {
        auto* l = new mb::TStringList;
        l->Add(QStringLiteral("first"));
        l->Add(QStringLiteral("Name=Value"));
        return l;
    }();
    return *list;
}

// The run state as a run of the program starts it.
void resetRunState() {
    mb::TMF& mf = mb::MF();
    mf.Aborted = false;
    mf.CloseAfter = false;
    mf.SyncUI = true;
    mf.LogToFile = false;
    mf.SkipComments = false;
    mf.logFile().setFileName(QDir::homePath() + QStringLiteral("/run.log"));
}

// Empties /tmp (the one writable place) for the next input, but for the
// folders the confinement made.
void freshTmp() {
    QDir tmp(QStringLiteral("/tmp"));
    for (const QString& name :
         tmp.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name == QLatin1String("runtime"))
            continue;
        const QString path = tmp.filePath(name);
        if (!QDir(path).removeRecursively())
            QFile::remove(path);
    }
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.local/share"));
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.config"));
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.cache"));
    QDir::setCurrent(QDir::homePath());
}

bool g_runs = false;

bool verbose() {
    static const bool on = std::getenv("MB_FUZZ_VERBOSE") != nullptr;
    return on;
}

// With MB_FUZZ_VERBOSE the lines a script logs go to stderr.
class PrintedLog : public mb::LogSink {
public:
    void logLine(int level, const QString& text) override {
        std::fprintf(stderr, "  log %d: %s\n", level, text.toUtf8().constData());
    }
    void progress(int) override {}
};

} // namespace

void prepareScriptEngine(int* argc, char*** argv) {
    QString why;
    g_runs = confine(argc, argv, &why);
    if (!g_runs) {
#ifdef MB_LIBFUZZER
        skip(QStringLiteral("scripts run only confined, and the process cannot be: %1").arg(why));
#endif
        std::fprintf(stderr, "not confined (%s): scripts are compiled, not run\n", why.toUtf8().constData());
    }
    ensureCoreApplication();
    mb::initScriptEngine();
    mb::setShowMessageHook([](const QString&) {});
    (void)mb::ScriptGlobalUnit();
    if (g_runs) {
        mb::MF().FormCreate({});
        static PrintedLog printed;
        if (verbose())
            mb::MF().setSink(&printed);
        resetRunState();
        watchdog();
    }
}

bool mayRun() {
    return g_runs;
}

void addProgramApi(mb::TfsScript& script) {
    mb::api::RegisterScriptApi(script, QStringLiteral("/tmp/home/job.qlavpas"), &parameters());
}

void executeWithBudget(mb::TfsScript& script) {
    int statements = 0;
    script.SetOnRunLine([&statements, &script](mb::TfsScript*, const QString&, const QString&) {
        if (++statements == kStatementBudget)
            script.Terminate();
    });
    watchdog().arm();
    try {
        script.Execute();
    } catch (...) {
        // Run-time errors are the script's own.
    }
    watchdog().disarm();
    mb::MF().logFile().discard();
    resetRunState();
    freshTmp();
}

void initScriptTarget(const char* syntax, int* argc, char*** argv) {
    prepareScriptEngine(argc, argv);
    if (!mb::registeredScriptLanguages().contains(QString::fromLatin1(syntax), Qt::CaseInsensitive)) {
        skip(QStringLiteral("no grammar registered as %1").arg(QLatin1String(syntax)));
        return;
    }
}

void runScriptText(const char* syntax, const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    mb::TfsScript script;
    script.SetParent(mb::ScriptGlobalUnit());
    script.SetSyntaxType(QString::fromLatin1(syntax));
    script.SetLines(mb::splitScriptLines(text));
    // Every used unit is the script's own text again: units are compiled
    // without reading a file.
    script.OnGetUnit = [&text](mb::TfsScript*, const QString&, QString& unitText) { unitText = text; };
    addProgramApi(script);
    bool compiled = false;
    try {
        compiled = script.Compile();
    } catch (const std::exception&) {
        // A compile error that leaves Compile as an exception is still an error, not a crash.
    } catch (const mb::AbortedBeforeRun&) {
        // The watchdog of the input before fired late: this one is not compiled.
        mb::clearScriptInterrupt();
    }
    if (verbose())
        std::fprintf(stderr, "  %s %s\n",
                     compiled ? "compiled" : "not compiled:", script.ErrorMsg().toUtf8().constData());
    if (compiled && mayRun())
        executeWithBudget(script);
}

} // namespace fuzz
