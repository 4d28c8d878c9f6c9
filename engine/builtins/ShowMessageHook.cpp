/*
 * Keeps one process-wide ShowMessageHook in a function-local static. setShowMessageHook replaces
 * it; showMessage calls it, or writes the text as a UTF-8 line to standard error when no hook is
 * set.
 */
#include "engine/builtins/ShowMessageHook.h"

#include <cstdio>

namespace mb {

namespace {

ShowMessageHook& hook() {
    static ShowMessageHook h;
    return h;
}

} // namespace

void setShowMessageHook(ShowMessageHook h) {
    hook() = std::move(h);
}

void showMessage(const QString& text) {
    if (hook()) {
        hook()(text);
        return;
    }
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

} // namespace mb
