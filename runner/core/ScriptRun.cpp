#include "runner/core/ScriptRun.h"

#include "engine/modules/ScriptModules.h"
#include "engine/modules/core/TStringList.h"
#include "engine/runtime/Interrupt.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/PendingError.h"
#include "engine/runtime/RunEnd.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "runner/api/ScriptApi.h"
#include "runner/core/CommandLine.h"
#include "runner/core/ScriptText.h"
#include "runner/core/TMF.h"
#include "runner/platform/FileStatus.h"
#include "runner/platform/FileSystem.h"
#include "shared/crypto/BuiltScript.h"
#include "shared/locale/FormatSettings.h"

#include <QDateTime>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace mb {

namespace {

// What a failure shows after "Runtime error: ": its own message, with the
// position when the engine knows it.
QString failureText(const QString& message, const QString& position) {
    return position.isEmpty() ? message : message + QStringLiteral(" [") + position + QLatin1Char(']');
}

// Where an error lies: "line:col" in the script, the unit's file and the place
// in it ("common.qlavpas:2:7") in a used unit.
QString placeIn(const QString& unit, const QString& position) {
    if (unit.isEmpty() || position.isEmpty())
        return position;
    return unit + QLatin1Char(':') + position;
}

// The seconds since the timer started, with three decimals; 0 when it has not.
QString elapsedSeconds(const QElapsedTimer& timer) {
    const double seconds = timer.isValid() ? static_cast<double>(timer.nsecsElapsed()) / 1e9 : 0.0;
    return formatFixed(seconds, 3, false);
}

} // namespace

ScriptRun::ScriptRun(TMF& mf)
    : mf_(mf), parameters_(std::make_unique<TStringList>()), fsScript_(std::make_unique<TfsScript>()) {}

ScriptRun::~ScriptRun() = default;

bool ScriptRun::btnAbortClick() {
    if (!fsScript_->IsRunning())
        return false;
    mf_.Aborted = true;
    fsScript_->Terminate();
    // A modal window of the script ends with Cancel.
    ModalLoop::abortAll();
    return true;
}

void ScriptRun::StartupTimerTimer() {
    mf_.Aborted = false;
    // A signal that came before the run began stops it all the same: it asked
    // the interpreter to stop before setting Aborted, so one of the two is seen.
    if (scriptInterruptRequested())
        mf_.Aborted = true;
    mf_.CloseAfter = false;
    mf_.LogToFile = false;
    mf_.SyncUI = true;
    logFileFailed_ = false;
    outcome_ = RunOutcome::Failed;
    failedAt_.clear();

    if (mf_.arguments().isEmpty()) {
        mf_.Log(TMF::lvError, QStringLiteral("No script to run"));
        return;
    }
    run();
    // Nobody finds those folders again once the run is over.
    platform::removeFoldersMadeBeside();
}

void ScriptRun::run() {
    stage_ = Stage::Running;
    LogSink* front = mf_.sink();
    const CommandLine cl = parseCommandLine(mf_.arguments());
    build_ = cl.build;
    timer_.invalidate();
    mf_.ScriptName = cl.scriptName;
    mf_.ParamsForScript = cl.params;
    const QString& name = mf_.ScriptName;
    const QString built = builtScriptFileName(name);

    if (front) {
        if (build_) {
            front->scriptCaption(QStringLiteral("Building: %1").arg(fileNamePart(built)));
            front->status(QStringLiteral("Building: %1").arg(built), siBuilding);
        } else {
            front->scriptCaption(QStringLiteral("Running: %1").arg(fileNamePart(name)));
            front->status(QStringLiteral("Running: %1").arg(name), siRunning);
        }
    }
    mf_.logFile().setFileName(logFileNameFor(mf_.logsDir(), name, QDateTime::currentDateTime()));

    // Loading and compiling a large script take seconds: an abort that came
    // meanwhile (or while the program started) ends the run there.
    auto stopIfAborted = [this] {
        if (mf_.Aborted)
            throw AbortedBeforeRun{};
    };

    try {
        fsScript_->SetParent(ScriptGlobalUnit());
        const QString syntax = syntaxForExtension(cl.scriptExtension);
        if (!syntax.isEmpty())
            fsScript_->SetSyntaxType(syntax);
        fsScript_->Clear();
        mf_.Log(TMF::lvInfo, QStringLiteral("Loading script: %1").arg(name));
        if (name.isEmpty() || !platform::fileStatus(name).isFile) {
            mf_.Log(TMF::lvError, QStringLiteral("Script file [%1] not found").arg(name));
            stage_ = Stage::Over;
            if (front)
                front->runFinished();
            return;
        }
        stopIfAborted();
        if (cl.builtScript()) {
            fsScript_->SetLines(loadBuiltScriptFile(name, &mf_.Aborted));
        } else {
            const ScriptFileText script = loadScriptFile(name);
            if (script.firstLineNotUtf8 > 0)
                mf_.Log(TMF::lvWarning,
                        QStringLiteral("Line %1 of the script is not valid UTF-8: each byte that is not "
                                       "UTF-8 is kept as a character of its own")
                            .arg(script.firstLineNotUtf8));
            fsScript_->SetLines(script.lines);
        }
        // Used units are looked for in the current folder first, then beside
        // the script, so that a job started from another folder (cron, a
        // service) still finds the units it ships with.
        const QString scriptFolder = QFileInfo(name).absolutePath();
        if (!fsScript_->IncludePath().contains(scriptFolder))
            fsScript_->IncludePath().append(scriptFolder);
        parameters_->Clear();
        for (const QString& p : mf_.ParamsForScript)
            parameters_->Add(p);
        api::RegisterScriptApi(*fsScript_, name, parameters_.get());
        if (build_)
            mf_.Log(TMF::lvStart, QStringLiteral("Building compiled executable script..."));
        stopIfAborted();

        if (fsScript_->Compile()) {
            stopIfAborted();
            timer_.start();
            if (build_) {
                build(built);
            } else {
                execute();
                // Decided once, as the lines report it: a signal after them ends
                // the program but does not change what the run was.
                const bool wasAborted = mf_.Aborted;
                outcome_ = wasAborted ? RunOutcome::Aborted : RunOutcome::Succeeded;
                reportEnd(wasAborted);
            }
        } else {
            stage_ = Stage::Reporting;
            mf_.Log(TMF::lvError,
                    QStringLiteral("Runtime error: %1 [%2]")
                        .arg(fsScript_->ErrorMsg(), placeIn(fsScript_->ErrorUnit(), fsScript_->ErrorPos())));
            statusAborted();
        }
    } catch (const AbortedBeforeRun&) {
        outcome_ = RunOutcome::Aborted;
        reportEnd(true);
    } catch (...) {
        // Errors of any kind read as the script would see them; one that the
        // abort caused (a copy or a transfer it cut) is the abort's, and the
        // run ends as every aborted run does.
        const ScriptError e = currentScriptError();
        const bool wasAborted = mf_.Aborted;
        outcome_ = wasAborted ? RunOutcome::Aborted : RunOutcome::Failed;
        stage_ = Stage::Reporting;
        mf_.Log(TMF::lvError, QStringLiteral("Runtime error: %1").arg(failureText(e.message(), failedAt_)));
        if (wasAborted)
            reportEnd(true);
        else
            statusAborted();
    }
    finish();
}

void ScriptRun::build(const QString& builtName) {
    // The built file is as open as its source, never more: it holds the
    // whole script, passwords included. An abort while it is enciphered
    // leaves no file.
    const platform::FileStatus source = platform::fileStatus(mf_.ScriptName);
    if (!saveBuiltScript(builtName, joinScriptLines(fsScript_->Lines()),
                         source.exists ? source.mode & 0777 : 0600, &mf_.Aborted))
        throw AbortedBeforeRun{};
    outcome_ = RunOutcome::Succeeded;
    stage_ = Stage::Reporting;
    mf_.Log(TMF::lvInfo, QStringLiteral("Build time: %1 seconds").arg(elapsedSeconds(timer_)));
    mf_.Log(TMF::lvInfo, QStringLiteral("Built: %1").arg(builtName));
    if (LogSink* front = mf_.sink())
        front->status(QStringLiteral("Built: %1").arg(builtName), siBuilt);
}

void ScriptRun::reportEnd(bool aborted) {
    stage_ = Stage::Reporting;
    const QString seconds = elapsedSeconds(timer_);
    LogSink* front = mf_.sink();
    if (build_) {
        mf_.Log(TMF::lvInfo, QStringLiteral("Build time: %1 seconds").arg(seconds));
    } else {
        mf_.Log(TMF::lvRunTime, QStringLiteral("Run time: %1 seconds").arg(seconds));
        if (front && !aborted)
            front->status(QStringLiteral("Finished running: %1").arg(mf_.ScriptName), siFinished);
    }
    if (aborted) {
        mf_.Log(TMF::lvAborted, QStringLiteral("Script execution aborted"));
        statusAborted();
    }
}

void ScriptRun::statusAborted() {
    if (LogSink* front = mf_.sink())
        front->status(QStringLiteral("Aborted: %1").arg(mf_.ScriptName), siAborted);
}

void ScriptRun::execute() {
    try {
        fsScript_->Execute();
        // An event handler's error that no statement was left to raise.
        raisePendingScriptError();
    } catch (...) {
        // The engine knows which statement the error left first.
        failedAt_ = placeIn(fsScript_->FailedUnit(), fsScript_->FailedPos());
        finishScriptRun();
        throw;
    }
    finishScriptRun();
}

void ScriptRun::finish() {
    if (LogSink* front = mf_.sink())
        front->runFinished();
    saveLogFile();
    stage_ = Stage::Over;
    if (mf_.CloseAfter && !logFileFailed_)
        if (LogSink* front = mf_.sink())
            front->closeRequested();
}

void ScriptRun::saveLogFile() {
    if (mf_.LogToFile) {
        QString error;
        if (!mf_.logFile().save(&error)) {
            logFileFailed_ = true;
            if (outcome_ == RunOutcome::Succeeded)
                outcome_ = RunOutcome::Failed;
            mf_.Log(TMF::lvError,
                    QStringLiteral("Could not write log file %1: %2").arg(mf_.logFile().fileName(), error));
        }
    } else {
        mf_.logFile().discard();
    }
}

void ScriptRun::endAtOnce(const QString& why) {
    mf_.setSink(nullptr);
    mf_.SyncUI = false;
    const Stage stage = std::exchange(stage_, Stage::Over);
    if (stage == Stage::Running) {
        mf_.Aborted = true;
        mf_.Log(TMF::lvWarning, why);
        outcome_ = RunOutcome::Aborted;
        reportEnd(true);
    }
    if (stage == Stage::Running || stage == Stage::Reporting)
        saveLogFile();
}

} // namespace mb
