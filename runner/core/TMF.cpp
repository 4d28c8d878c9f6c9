#include "runner/core/TMF.h"

namespace mb {

void TMF::Log(int t, const QString& s) {
    if (t == lvInfo && SkipComments)
        return;
    ++lines_;
    if (sink_)
        sink_->logLine(t, s);
    if (SyncUI && sink_)
        sink_->processEvents();
    if (LogToFile)
        records_.push_back({QDateTime::currentDateTime(), s});
}

void TMF::Prog(int p) {
    if (lines_ > 0 && sink_)
        sink_->progress(p);
    if (SyncUI && sink_)
        sink_->processEvents();
}

TMF& MF() {
    static TMF instance;
    return instance;
}

} // namespace mb
