/*
 * Decides console mode either from an environment passed in or from the process's own.
 */
#include "runner/platform/ConsoleMode.h"

namespace mb::platform {

bool consoleModeSelected(const QProcessEnvironment& env) {
    // Any other value, such as "0" or "true", falls through to the display check.
    if (env.value(QStringLiteral("MALLOWBRINE_HEADLESS")) == QLatin1String("1"))
        return true;
    return env.value(QStringLiteral("DISPLAY")).isEmpty() &&
           env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool consoleModeSelected() {
    return consoleModeSelected(QProcessEnvironment::systemEnvironment());
}

} // namespace mb::platform
