#include "IDE/prompts/ProgressWindow.h"

#include "IDE/core/EditorTexts.h"
#include "IDE/prompts/TitleBarWidth.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace mb {

namespace {

// The bar counts in steps of its own: a total in bytes may pass an int.
constexpr int kBarSteps = 1000;

} // namespace

ProgressWindow::ProgressWindow(QWidget* owner, const QString& text, qint64 total, int delayMs)
    : owner_(owner), text_(text), total_(std::max<qint64>(total, 1)), delayMs_(delayMs) {
    clock_.start();
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::advance(qint64 done) {
    if (!window_) {
        if (clock_.elapsed() < delayMs_)
            return true;
        window_ = std::make_unique<QProgressDialog>(text_, QStringLiteral("Cancel"), 0, kBarSteps,
                                                    owner_ ? owner_->window() : nullptr);
        window_->setObjectName(QStringLiteral("ProgressWindow"));
        window_->setWindowTitle(editorTitle());
        window_->setWindowModality(Qt::WindowModal);
        window_->setAutoReset(false);
        window_->setAutoClose(false);
        window_->setMinimumDuration(0);
        window_->setMinimumWidth(titleBarWidth(window_->windowTitle()));
        window_->show();
    }
    const auto step = static_cast<int>(std::clamp<qint64>(done * kBarSteps / total_, 0, kBarSteps));
    window_->setValue(step);
    // The window and the page paint, and a click on Cancel arrives.
    QCoreApplication::processEvents();
    return !window_->wasCanceled();
}

} // namespace mb
