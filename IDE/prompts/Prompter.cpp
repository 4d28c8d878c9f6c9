#include "IDE/prompts/Prompter.h"

#include "IDE/core/EditorTexts.h"
#include "IDE/prompts/WidgetPrompter.h"

#include <exception>

namespace mb {

namespace {

// The one prompter instance lives in a function-local static and is created only on demand.
std::unique_ptr<Prompter>& current() {
    static std::unique_ptr<Prompter> instance;
    return instance;
}

} // namespace

Prompter& prompter() {
    // A WidgetPrompter is made on first use, and again after setPrompter installs null.
    if (!current())
        current() = std::make_unique<WidgetPrompter>();
    return *current();
}

std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> replacement) {
    // The prompter returned may be null if none had been created yet.
    std::unique_ptr<Prompter> old = std::move(current());
    current() = std::move(replacement);
    return old;
}

void runGuarded(const std::function<void()>& handler) {
    try {
        // Anything the handler throws stops here and is reported through prompter().
        handler();
    } catch (const std::exception& e) {
        prompter().showError(QString::fromUtf8(e.what()));
    } catch (...) {
        prompter().showError(QStringLiteral("Unknown error"));
    }
}

} // namespace mb
