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

} // namespace mb
