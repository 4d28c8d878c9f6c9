/*
 * Turns a failed operation into the log lines that come before its own failure line: an error code
 * for a time-out or a refused path, then the server's refusal text.
 */
#include "runner/clients/ErrorLine.h"

#include "runner/clients/TransferError.h"
#include "runner/core/TMF.h"

namespace mb {

void logErrorCode(int code) {
    MF().Log(TMF::lvError, QStringLiteral("Error %1").arg(code));
}

void reportBeforeFailure(const std::exception& e) {
    // Other transfer codes and other exceptions log no code here.
    if (const auto* t = dynamic_cast<const TransferError*>(&e);
        t && (t->code() == teTimeout || t->code() == teBadPath))
        logErrorCode(t->code());
    reportRefusal(e);
}

void reportRefusal(const std::exception& e) {
    if (const RefusedAnswer* refusal = refusalOf(e))
        MF().Log(TMF::lvError, refusal->why());
}

} // namespace mb
