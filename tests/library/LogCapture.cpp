/*
 * Installs the capture as the shared log sink and keeps the sink it replaced, which the destructor
 * puts back.
 */
#include "LogCapture.h"

LogCapture::LogCapture() : previous_(mb::MF().sink()) {
    mb::TMF& mf = mb::MF();
    mf.setSink(this);
    mf.SkipComments = false;
    mf.SyncUI = true;
    mf.LogToFile = false;
    mf.CloseAfter = false;
}

LogCapture::~LogCapture() {
    mb::MF().setSink(previous_);
}
