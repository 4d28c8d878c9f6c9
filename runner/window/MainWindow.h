#pragma once

#include "engine/runtime/HostMoment.h"
#include "runner/core/TMF.h"
#include "runner/trust/GuiTrustPrompter.h"
#include "runner/window/FrameDeadline.h"
#include "runner/window/FramePace.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>

class QLabel;
class QTableView;
class QToolButton;

namespace mb {

class LogTableModel;

// MallowbrineEx's window: a toolbar with the logo and the Abort/Close button,
// the log view and a status bar with the run's state and the version. It is
// one front of the run (a LogSink); the run itself lives in TMF.
//
// Logged lines reach the view in batches, in frames (FramePace): a line costs
// the view nothing until then, and each batch costs one insertion, one scroll
// to the newest row and one repaint. While SyncUI is on the lines show also
// when the script runs without pause: a line paints at once when no frame
// was painted within the last frame time; lines that wait are painted before
// a host call that may block for long, and, once a frame has passed, before
// the next statement (HostMoment.h). Between two lines the run lets the
// window take its pending input, so Abort answers at the next line.
class MainWindow : public QMainWindow, public LogSink {
    Q_OBJECT
public:
    explicit MainWindow(const QString& version, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the Abort button does while the script runs: returns true when it
    // asked a running script to stop; false lets the button close the window.
    void setAbortHandler(std::function<bool()> abortScript) { abortScript_ = std::move(abortScript); }

    // Performs the run (which calls back into this front). A request to close
    // the window while it runs takes effect when it has returned.
    void runGuarded(const std::function<void()>& run);
    bool inRun() const { return inRun_; }

    // The program is asked to end (a signal): the running script is aborted
    // as by the Abort button, dialogs that wait for an answer are cancelled,
    // and the window closes once the run is over (a run that has not begun
    // yet still comes, and stops at once).
    void abortAndClose();
    // The window was closed before the run began: there is no run.
    bool closing() const { return closing_; }

    // A script's ShowMessage while the window is the front: a message box
    // that returns once it is closed (or the run is aborted), placed as the
    // script's other dialogs are.
    void showScriptMessage(const QString& text);

    // LogSink
    void logLine(int level, const QString& text) override;
    void progress(int percent) override;
    void processEvents() override;
    void scriptCaption(const QString& text) override { scriptCaption_ = text; }
    void status(const QString& text, StatusIcon icon) override;
    void runFinished() override;
    void closeRequested() override { close(); }

    // Hands the lines that wait to the view now; the event loop paints them.
    void showPendingLines();
    // Hands them over and paints the window now, taking no other event.
    void paintPendingLines();

    // Parts of the window, for the program and its tests.
    LogTableModel& model() const { return *model_; }
    QTableView* grid() const { return grid_; }
    QToolButton* abortButton() const { return btnAbort_; }
    QString statusText() const;
    int statusIconIndex() const { return statusIcon_; }
    int buttonIconIndex() const { return buttonIcon_; }
    QString versionText() const;
    const QString& scriptCaptionText() const { return scriptCaption_; }

public slots:
    void btnAbortClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setButton(const QString& caption, StatusIcon icon);
    // Lines or a progress wait: the next frame shows them.
    void linesWaiting();
    // The frame timer: paints when a frame is due, else waits for it.
    void frameTimeout();
    void startFrameTimer();
    // What the interpreter's moments do (HostMoment.h).
    static void hostMoment(HostMoment moment);

    LogTableModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QToolButton* btnAbort_ = nullptr;
    QLabel* statusIconLabel_ = nullptr;
    QLabel* statusTextLabel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QTimer frame_;          // shows the waiting lines when it fires
    FramePace pace_{std::chrono::milliseconds(16)};
    // Asks for a moment between statements once waiting lines are a frame old.
    FrameDeadline deadline_{&requestHostMoment};
    QString scriptCaption_; // the caption of what runs; the window has no place that shows it
    std::function<bool()> abortScript_;
    // While the window is the front, clients ask about server keys through its dialogs.
    GuiTrustPrompter trustPrompter_;
    int statusIcon_ = -1;
    int buttonIcon_ = siAbort;
    bool inRun_ = false;
    bool closePending_ = false;
    bool closing_ = false;
    bool ran_ = false;
};

} // namespace mb
