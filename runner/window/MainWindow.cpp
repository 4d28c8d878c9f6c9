#include "runner/window/MainWindow.h"

#include "engine/builtins/ShowMessageHook.h"
#include "engine/gui/dialogs/DialogOwner.h"
#include "engine/gui/dialogs/ModalDialog.h"
#include "engine/runtime/ModalLoop.h"
#include "runner/window/LogTableModel.h"
#include "runner/window/LogViewDelegate.h"
#include "runner/window/RunIcons.h"
#include "runner/window/WindowSize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace mb {

namespace {
constexpr int kStatusIconSize = 16;

// The window whose lines the interpreter's moments paint.
MainWindow* gPaintingWindow = nullptr;

// The time between two pictures of the screen, in milliseconds.
int frameInterval(const QWidget& w) {
    const QScreen* screen = w.screen();
    const qreal rate = screen != nullptr ? screen->refreshRate() : 60;
    return std::clamp(static_cast<int>(1000 / (rate > 0 ? rate : 60)), 4, 100);
}
} // namespace

MainWindow::MainWindow(const QString& version, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MF"));
    setTrustPrompter(&trustPrompter_);
    setShowMessageHook([this](const QString& text) { showScriptMessage(text); });
    // The script's dialogs open on this window when no form of the script shows.
    setHostDialogWindow(this);
    setWindowTitle(QStringLiteral("Mallowbrine Execution Environment"));

    auto* toolbar = addToolBar(QStringLiteral("Main"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* logo = new QLabel(toolbar);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(RunIcons::logo(24, toolbar->palette().color(toolbar->backgroundRole())));
    logo->setContentsMargins(4, 2, 4, 2);
    toolbar->addWidget(logo);
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    btnAbort_ = new QToolButton(toolbar);
    btnAbort_->setObjectName(QStringLiteral("btnAbort"));
    btnAbort_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addWidget(btnAbort_);
    setButton(QStringLiteral("Abort"), siAbort);
    connect(btnAbort_, &QToolButton::clicked, this, &MainWindow::btnAbortClick);

    model_ = new LogTableModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("NGrid"));
    grid_->setModel(model_);
    grid_->setItemDelegate(new LogViewDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setShowGrid(false);
    grid_->setWordWrap(false);
    grid_->setTextElideMode(Qt::ElideRight);
    grid_->setIconSize(QSize(16, 16));
    grid_->verticalHeader()->hide();
    // Rows fit the icons and the desktop's font, whichever is taller.
    grid_->verticalHeader()->setDefaultSectionSize(std::max(20, grid_->fontMetrics().height() + 4));
    grid_->horizontalHeader()->hide();
    grid_->horizontalHeader()->setSectionsMovable(false);
    grid_->horizontalHeader()->setMinimumSectionSize(16);
    grid_->horizontalHeader()->setSectionResizeMode(LogTableModel::colLevel, QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionResizeMode(LogTableModel::colText, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(LogTableModel::colProgress, QHeaderView::Fixed);
    grid_->setColumnWidth(LogTableModel::colLevel, 24);
    grid_->setColumnWidth(LogTableModel::colText, 349);
    grid_->setColumnWidth(LogTableModel::colProgress, 100);
    // The log is always light: its text and background are set together, so
    // a dark desktop palette cannot leave light text on the light background.
    QPalette pal = grid_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, QColor(0xFA, 0xFA, 0xFA));
        pal.setColor(group, QPalette::Text, QColor(0, 0, 0));
        pal.setColor(group, QPalette::Highlight, QColor(0xFF, 0xFA, 0xCD));
        pal.setColor(group, QPalette::HighlightedText, QColor(0, 0, 0));
    }
    grid_->setPalette(pal);
    setCentralWidget(grid_);

    statusIconLabel_ = new QLabel(this);
    statusIconLabel_->setFixedWidth(kStatusIconSize + 4);
    statusTextLabel_ = new QLabel(this);
    statusBar()->addWidget(statusIconLabel_);
    statusBar()->addWidget(statusTextLabel_, 1);
    versionLabel_ = new QLabel(QStringLiteral("Version %1").arg(version), this);
    statusBar()->addPermanentWidget(versionLabel_);

    resize(485, 294 + toolbar->sizeHint().height() + statusBar()->sizeHint().height());
    restoreWindowSize(*this);

    pace_ = FramePace(std::chrono::milliseconds(frameInterval(*this)));
    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, &MainWindow::frameTimeout);
    if (gPaintingWindow == nullptr) {
        gPaintingWindow = this;
        setHostMomentHook(&MainWindow::hostMoment);
    }
}

MainWindow::~MainWindow() {
    if (gPaintingWindow == this) {
        setHostMomentHook(nullptr);
        gPaintingWindow = nullptr;
    }
    setShowMessageHook({});
    setHostDialogWindow(nullptr);
    if (&trustPrompter() == &trustPrompter_)
        setTrustPrompter(nullptr);
}

void MainWindow::showScriptMessage(const QString& text) {
    // A box of the script like its other dialogs: on its active form or on
    // this window, and the Abort button still ends it.
    if (!ModalLoop::mayShow(QStringLiteral("ShowMessage")))
        return;
    // The script's own text, never markup; the run waits until the box is closed.
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    runModalDialog(box);
}

void MainWindow::setButton(const QString& caption, StatusIcon icon) {
    btnAbort_->setText(caption);
    btnAbort_->setIcon(RunIcons::statusIcon(icon));
    buttonIcon_ = icon;
}

void MainWindow::runGuarded(const std::function<void()>& run) {
    inRun_ = true;
    try {
        run();
    } catch (...) {
        // The run reports its own failures; nothing may cross the event loop.
    }
    inRun_ = false;
    ran_ = true;
    if (closePending_)
        close();
}

void MainWindow::logLine(int level, const QString& text) {
    model_->appendLine(level, text);
    linesWaiting();
}

void MainWindow::progress(int percent) {
    if (model_->setLastProgress(percent))
        linesWaiting();
}

void MainWindow::linesWaiting() {
    if (!frame_.isActive())
        startFrameTimer();
    if (MF().SyncUI)
        deadline_.arm(pace_.nextFrame());
}

void MainWindow::frameTimeout() {
    const FramePace::Clock::time_point now = FramePace::Clock::now();
    if (!pace_.due(now)) {
        startFrameTimer();
        return;
    }
    paintPendingLines();
}

void MainWindow::startFrameTimer() {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(pace_.nextFrame() - FramePace::Clock::now());
    frame_.start(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 1000)));
}

void MainWindow::showPendingLines() {
    frame_.stop();
    deadline_.disarm();
    if (model_->publish())
        grid_->scrollToBottom();
}

void MainWindow::paintPendingLines() {
    const FramePace::Clock::time_point start = FramePace::Clock::now();
    showPendingLines();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
    pace_.painted(start, FramePace::Clock::now());
}

void MainWindow::hostMoment(HostMoment moment) {
    MainWindow* w = gPaintingWindow;
    // Without SyncUI the window shows nothing until the run ends.
    if (w == nullptr || !MF().SyncUI || !w->model_->pending())
        return;
    const FramePace::Clock::time_point now = FramePace::Clock::now();
    if (w->pace_.due(now) || (moment == HostMoment::BeforeLongCall && w->pace_.takeEarlyPaint(now)))
        w->paintPendingLines();
    else
        w->deadline_.arm(w->pace_.nextFrame());
}

void MainWindow::processEvents() {
    if (model_->pending() && pace_.due(FramePace::Clock::now()))
        paintPendingLines();
    QApplication::processEvents();
}

void MainWindow::status(const QString& text, StatusIcon icon) {
    statusTextLabel_->setText(text);
    statusIconLabel_->setPixmap(RunIcons::statusIcon(icon).pixmap(kStatusIconSize, kStatusIconSize));
    statusIcon_ = icon;
}

void MainWindow::runFinished() {
    // With SyncUI off the lines have waited for this.
    showPendingLines();
    setButton(QStringLiteral("Close"), siClose);
}

QString MainWindow::statusText() const {
    return statusTextLabel_->text();
}

QString MainWindow::versionText() const {
    return versionLabel_->text();
}

void MainWindow::btnAbortClick() {
    if (abortScript_ && abortScript_())
        return;
    close();
}

void MainWindow::abortAndClose() {
    if (abortScript_)
        abortScript_();
    // A question of the program's own (trust a server key?) would wait for
    // an answer nobody may give: it is refused.
    for (int guard = 0; guard < 16; ++guard) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            break;
        dialog->reject();
    }
    // Before the run begins, the run still comes (and stops at once) and
    // reports; the window closes when it is over.
    if (inRun_ || !ran_) {
        closePending_ = true;
        return;
    }
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (inRun_) {
        closePending_ = true;
        event->ignore();
        return;
    }
    closing_ = true;
    saveWindowSize(*this);
    event->accept();
}

} // namespace mb
