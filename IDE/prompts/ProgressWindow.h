#pragma once

#include "IDE/prompts/Prompter.h"

#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class QProgressDialog;

namespace mb {

// The progress of long work as the user sees it: nothing for the first
// delayMs, then a window modal to the owner's window with the text, a bar and
// Cancel. From then on every step lets the event loop run, so the windows
// paint and Cancel is heard, while the modal window keeps the text from being
// changed under the work.
class ProgressWindow final : public Prompter::Progress {
public:
    static constexpr int kDelayMs = 500;

    ProgressWindow(QWidget* owner, const QString& text, qint64 total, int delayMs = kDelayMs);
    ~ProgressWindow() override;

    bool advance(qint64 done) override;
    // The window, once shown.
    QProgressDialog* window() const { return window_.get(); }

private:
    QPointer<QWidget> owner_;
    QString text_;
    qint64 total_;
    int delayMs_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> window_;
};

} // namespace mb
