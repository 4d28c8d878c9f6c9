#include "runner/core/TMF.h"

#include "shared/platform/DataPaths.h"
#include "shared/version/Version.h"

#include <QDateTime>

namespace mb {

void TMF::Log(int t, const QString& s) {
    if (t == lvInfo && SkipComments)
        return;
    ++lines_;
    if (sink_)
        sink_->logLine(t, s);
    // Into the journal before the window's events: the program may end in
    // them (a lost display) without coming back here.
    if (LogToFile) {
        logFile_.add(QDateTime::currentDateTime(), s);
        // Said once: the journal cannot take the lines (a full disk).
        if (const QString warning = logFile_.takeWarning(); !warning.isEmpty())
            Log(lvWarning, warning);
    }
    ProcessMessages();
}

void TMF::Prog(int p) {
    if (lines_ > 0 && sink_)
        sink_->progress(p);
    ProcessMessages();
}

void TMF::ProcessMessages() {
    if (SyncUI && sink_)
        sink_->processEvents();
}

void TMF::FormCreate(const QStringList& args) {
    SkipComments = false;
    VerNum = GetExeVersion();
    CmAppData = dataDir();
    // A missing folder shows later, when the log file cannot be written.
    ensurePrivateDir(logsDir());
    ParamsForScript.clear();
    args_ = args;
}

QString TMF::logsDir() const {
    return CmAppData + QStringLiteral("/Logs");
}

TMF& MF() {
    static TMF instance;
    return instance;
}

} // namespace mb
