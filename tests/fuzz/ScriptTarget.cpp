#include "ScriptTarget.h"

#include "FuzzSupport.h"

#include "engine/builtins/ShowMessageHook.h"
#include "engine/language/LanguageRegistry.h"
#include "engine/modules/ScriptModules.h"
#include "engine/runtime/Interrupt.h"
#include "engine/script/TfsScript.h"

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
// way Ctrl+C stops a console run.
class Watchdog {
public:
    Watchdog() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const auto due = deadline_.load();
                if (due != 0 && now() > due) {
                    deadline_.store(0);
                    mb::requestScriptInterrupt();
                }
            }
        }).detach();
    }
    void arm() { deadline_.store(now() + std::chrono::duration_cast<std::chrono::nanoseconds>(kTimeLimit).count()); }
    void disarm() {
        deadline_.store(0);
        mb::clearScriptInterrupt();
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

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace

void prepareScriptEngine() {
    mb::initScriptEngine();
    mb::setShowMessageHook([](const QString&) {});
    (void)mb::ScriptGlobalUnit();
    watchdog();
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
}

void addHostProcedures(mb::TfsScript& script) {
    script.AddMethod(QStringLiteral("procedure Log(Line: string)"),
                     mb::TfsCallMethodEvent([](mb::ScriptObject*, const mb::HostClass*, const QString&,
                                               mb::Variant&) { return mb::Variant(); }));
}

bool mayRun(QStringView text) {
    return !text.contains(QLatin1String("file"), Qt::CaseInsensitive);
}

void initScriptTarget(const char* syntax) {
    prepareScriptEngine();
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
    script.SetLines(linesOf(text));
    // Every used unit is the script's own text again: units are compiled
    // without reading a file.
    script.OnGetUnit = [&text](mb::TfsScript*, const QString&, QString& unitText) { unitText = text; };
    addHostProcedures(script);
    bool compiled = false;
    try {
        compiled = script.Compile();
    } catch (const std::exception&) {
        // A compile error that leaves Compile as an exception is still an error, not a crash.
    }
    if (std::getenv("MB_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "  %s %s\n", compiled ? "compiled" : "not compiled:",
                     script.ErrorMsg().toUtf8().constData());
    if (compiled && mayRun(text))
        executeWithBudget(script);
}

} // namespace fuzz
