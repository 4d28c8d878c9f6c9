/*
 * Keeps the process-wide trust prompter (an installed one, else a console prompter made on first
 * use) and builds two texts the questions share.
 */
#include "runner/trust/TrustPrompter.h"

#include "runner/trust/ConsoleTrustPrompter.h"

namespace mb {

namespace {
TrustPrompter* installed = nullptr;
} // namespace

TrustPrompter& trustPrompter() {
    static ConsoleTrustPrompter console;
    return installed ? *installed : console;
}

void setTrustPrompter(TrustPrompter* prompter) {
    installed = prompter;
}

QString formalValidity(const CertQuestion& q) {
    if (q.faults.isEmpty())
        return QStringLiteral("VALID");
    // Faults "x" and "y" give "INVALID (x, y)".
    return QStringLiteral("INVALID (%1)").arg(q.faults.join(QStringLiteral(", ")));
}

QString changedKeyWarning() {
    return QStringLiteral("A different key is trusted for this server. Its key may have been changed, or "
                          "another machine may be answering in its place.");
}

} // namespace mb
