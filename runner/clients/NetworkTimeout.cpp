/*
 * Reads the network time-out in whole seconds from MALLOWBRINE_NETWORK_TIMEOUT, and falls back to
 * 60 seconds when it is unset, unparsable, zero or negative.
 */
#include "runner/clients/NetworkTimeout.h"

#include <QByteArray>
#include <QtGlobal>

namespace mb {

namespace {
constexpr std::chrono::seconds kDefault{60};
} // namespace

std::chrono::milliseconds networkTimeout() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("MALLOWBRINE_NETWORK_TIMEOUT", &ok);
    if (ok && seconds > 0)
        return std::chrono::seconds(seconds);
    return kDefault;
}

} // namespace mb
