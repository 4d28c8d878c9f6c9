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

QString changedKeyWarning() {
    return QStringLiteral("A different key is trusted for this server. Its key may have been changed, or "
                          "another machine may be answering in its place.");
}

} // namespace mb
