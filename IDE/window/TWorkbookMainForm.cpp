/*
 * Builds the tabbed main window on top of TMainForm. A tab control holds the pages that the editor
 * factory creates, and the menus and tool bar show TMainForm's file actions beside those of the
 * command module. The status bar's labels are filled by UpdateStatusBarPanels, which the base
 * class calls on each idle pass, while the lock-key labels have a timer of their own. The first
 * showEvent starts that timer and, 100 ms later, a single update check that reads its addresses
 * from the settings file and may offer a download. Files named on the command line open at the end
 * of the constructor, once the tabs and menus exist.
 */
#include "IDE/window/TWorkbookMainForm.h"

#include "IDE/commands/Actions.h"
#include "IDE/commands/TCommandsDataModule.h"
#include "IDE/core/DocumentDispatch.h"
#include "IDE/core/EditorSettings.h"
#include "IDE/core/EditorTexts.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/editor/TEditorTabSheet.h"
#include "IDE/platform/DesktopServices.h"
#include "IDE/platform/LockKeys.h"
#include "IDE/profiles/TPMDlg.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/prompts/WidgetPrompter.h"
#include "IDE/update/TUpdateCheck.h"
#include "IDE/window/AboutDialog.h"
#include "shared/ini/IniFile.h"
#include "shared/version/Version.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mb {

namespace {

// Called on every idle pass, so an unchanged text is not set again.
void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

} // namespace

TWorkbookMainForm::TWorkbookMainForm(const QStringList& commandLineFiles, QWidget* parent)
    : TMainForm(parent) {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);
    pctrlMain = new QTabWidget(panel);
    pctrlMain->setObjectName(QStringLiteral("pctrlMain"));
    pctrlMain->setTabsClosable(true);
    pctrlMain->setMovable(false);
    pctrlMain->setDocumentMode(true);
    layout->addWidget(pctrlMain);
    setCentralWidget(panel);

    // The button that lists every page.
    auto* pageList = new QToolButton(pctrlMain);
    pageList->setArrowType(Qt::DownArrow);
    pageList->setAutoRaise(true);
    pageList->setPopupMode(QToolButton::InstantPopup);
    auto* pageMenu = new QMenu(pageList);
    pageList->setMenu(pageMenu);
    // The menu is rebuilt each time it opens, so it lists the tabs as they are at that moment.
    connect(pageMenu, &QMenu::aboutToShow, this, [this, pageMenu] { fillPageList(pageMenu); });
    pctrlMain->setCornerWidget(pageList, Qt::TopRightCorner);

    connect(pctrlMain, &QTabWidget::currentChanged, this, [this] { showCloseButtonOnCurrentTab(); });
    // A tab's close button works through the page's editor (closeTab) rather than by removing the
    // tab directly.
    connect(pctrlMain, &QTabWidget::tabCloseRequested, this, [this](int index) { closeTab(index); });

    actViewPM = new QAction(QStringLiteral("Profile Manager"), this);
    actViewPM->setObjectName(QStringLiteral("actViewPM"));
    actViewPM->setToolTip(QStringLiteral("Profile Manager"));
    connect(actViewPM, &QAction::triggered, this, [this] { runGuarded([this] { showProfileManager(); }); });
    actHelpCtx = new QAction(QStringLiteral("Show Help"), this);
    actHelpCtx->setObjectName(QStringLiteral("actHelpCtx"));
    actHelpCtx->setToolTip(QStringLiteral("Show help contents"));
    setThemeIcon(actHelpCtx, "help-contents");
    connect(actHelpCtx, &QAction::triggered, this, [] {
        runGuarded([] {
            QString error;
            // Help is looked for from the program's folder; a failure shows its message in the
            // error prompt.
            if (!openHelp(QCoreApplication::applicationDirPath(), &error))
                prompter().showError(error);
        });
    });
    // One about dialog serves the window's whole life and is shown modally each time.
    Ab = new AboutDialog(this);
    actHelpAbout = new QAction(QStringLiteral("&About..."), this);
    actHelpAbout->setObjectName(QStringLiteral("actHelpAbout"));
    setThemeIcon(actHelpAbout, "help-about");
    connect(actHelpAbout, &QAction::triggered, this, [this] { Ab->exec(); });

    buildStatusBar();
    // Only a widget prompter is given the status bar; other prompters are left as they are.
    if (auto* widgets = dynamic_cast<WidgetPrompter*>(&prompter()))
        widgets->setStatusBar(statusBar());

    VerTimer = new QTimer(this);
    VerTimer->setObjectName(QStringLiteral("VerTimer"));
    VerTimer->setSingleShot(true);
    VerTimer->setInterval(100);
    connect(VerTimer, &QTimer::timeout, this, &TWorkbookMainForm::VerTimerTimer);

    buildMenus();
    // Runs before the first UpdateIdleState, so the actions' first states already count the opened
    // pages.
    OpenCommandLineFiles(commandLineFiles);
    UpdateIdleState();
}

TWorkbookMainForm::~TWorkbookMainForm() {
    finishSession();
}

void TWorkbookMainForm::buildStatusBar() {
    auto item = [this](const char* name, const QString& text, const QString& widest) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        // Wide enough for the widest sample text plus 8 pixels, so a label does not grow as its
        // number grows; "Col: 00000" holds a five-digit column.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 8);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    const QString colWidth = QStringLiteral("Col: 00000");
    stCol = item("stCol", QStringLiteral("Col: 1"), colWidth);
    stRow = item("stRow", QStringLiteral("Row: 1"), colWidth);
    stModified = item("stModified", QStringLiteral("Modified"), colWidth);
    // Each lock key keeps its place, so that the others do not move when it goes.
    stCaps = item("stCaps", QString(), QStringLiteral("CAPS"));
    stNum = item("stNum", QString(), QStringLiteral("NUM"));
    stScrl = item("stScrl", QString(), QStringLiteral("SCRL"));
    stKeyboard = item("stKeyboard", QStringLiteral("INS"), colWidth);
    // The lock keys change without a word to the window (also while another
    // window has the keyboard): they are asked for a few times a second, a
    // round trip to the X server each, not at every turn of the event loop.
    LockKeyTimer = new QTimer(this);
    LockKeyTimer->setObjectName(QStringLiteral("LockKeyTimer"));
    // The timer is only made here; showEvent starts it, after which it ticks every 250 ms.
    LockKeyTimer->setInterval(kLockKeyIntervalMs);
    connect(LockKeyTimer, &QTimer::timeout, this, &TWorkbookMainForm::UpdateLockKeys);
}

void TWorkbookMainForm::UpdateLockKeys() {
    // With the status bar hidden there is nothing to show, so the platform is not asked.
    if (statusBar()->isHidden())
        return;
    const LockKeys keys = readLockKeys();
    // A key the platform says nothing about shows nothing rather than a guess.
    setTextIfChanged(stCaps, keys.caps.value_or(false) ? QStringLiteral("CAPS") : QString());
    setTextIfChanged(stNum, keys.num.value_or(false) ? QStringLiteral("NUM") : QString());
    setTextIfChanged(stScrl, keys.scroll.value_or(false) ? QStringLiteral("SCRL") : QString());
}

void TWorkbookMainForm::buildMenus() {
    auto* commands = CommandsDataModule();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({actFileNew, actFileOpen});
    mnuRecent = file->addMenu(QStringLiteral("Open &Recent"));
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    mnuRecent->setIcon(QIcon::fromTheme(QStringLiteral("document-open-recent")));
    // The recent menu is filled only when it opens.
    connect(mnuRecent, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    file->addSeparator();
    file->addActions(
        {commands->actFileSave, commands->actFileSaveAs, commands->actFileClose, actFileCloseAll});
    file->addSeparator();
    file->addAction(actFileExit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    commands->addEditActions(edit);
    edit->addSeparator();
    edit->addActions({commands->actSearchFind, commands->actSearchFindNext, commands->actSearchFindPrev,
                      commands->actSearchReplace});

    QMenu* script = menuBar()->addMenu(QStringLiteral("&Script"));
    script->addActions({commands->actCompile, commands->actScriptRun});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(actViewStatusbar);

    QMenu* more = menuBar()->addMenu(QStringLiteral("&More"));
    more->addAction(actViewPM);
    more->addSeparator();
    more->addActions({actNewImport, actNewTestCase});

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions({actHelpCtx, actHelpAbout});

    QToolBar* bar = addToolBar(QStringLiteral("Quick access"));
    bar->setObjectName(QStringLiteral("QuickAccess"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions({actFileNew, actFileOpen, commands->actFileSave});
    bar->addSeparator();
    bar->addActions({commands->actCompile, commands->actScriptRun});
}

void TWorkbookMainForm::fillRecentMenu() {
    // Cleared first, or each opening would add the entries again.
    mnuRecent->clear();
    auto* commands = CommandsDataModule();
    if (!commands)
        return;
    for (int i = 0; i < commands->GetMRUEntries(); ++i) {
        const QString file = commands->GetMRUEntry(i);
        // Only the caption goes through mnemonicSafe; the action's data and the handler keep the
        // path as stored, copied per entry so it outlives the loop.
        QAction* entry = mnuRecent->addAction(mnemonicSafe(file));
        entry->setData(file);
        connect(entry, &QAction::triggered, this,
                [this, file] { runGuarded([this, file] { OpenEditorFile(file, dkOpenFile); }); });
    }
}

void TWorkbookMainForm::fillPageList(QMenu* menu) {
    menu->clear();
    for (int i = 0; i < pctrlMain->count(); ++i) {
        QAction* entry = menu->addAction(pctrlMain->tabText(i));
        entry->setCheckable(true);
        entry->setChecked(i == pctrlMain->currentIndex());
        // The index is fixed when the menu is built; since the menu is rebuilt on each showing, it
        // still matches.
        connect(entry, &QAction::triggered, this, [this, i] { pctrlMain->setCurrentIndex(i); });
    }
}

void TWorkbookMainForm::showCloseButtonOnCurrentTab() {
    QTabBar* tabs = pctrlMain->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        // Both sides are checked because where the close button sits depends on the style; only
        // the current tab shows its button.
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = tabs->tabButton(i, side))
                button->setVisible(i == tabs->currentIndex());
    }
}

void TWorkbookMainForm::closeTab(int index) {
    runGuarded([&] {
        // Pages that are not editor tab sheets, or whose form has no editor, are left alone.
        if (auto* sheet = qobject_cast<TEditorTabSheet*>(pctrlMain->widget(index)))
            if (TEditorForm* form = sheet->form())
                if (form->fEditor)
                    form->fEditor->CloseEditor();
    });
}

std::shared_ptr<IEditor> TWorkbookMainForm::CreateEditorPage(const QString&) {
    auto factory = EditorFactory();
    if (!factory)
        return nullptr;
    auto page = factory->CreateTabEditor(pctrlMain);
    // The new tab brings its own close button, which must stay hidden unless its tab is current.
    showCloseButtonOnCurrentTab();
    return page;
}

void TWorkbookMainForm::UpdateStatusBarPanels() {
    if (auto editor = ActiveEditor()) {
        const QPoint caret = editor->GetCaretPoint();
        // A coordinate of 0 or less counts as unknown: a caret at (0, 5) shows a blank row and
        // column instead of a wrong number.
        const bool known = caret.x() > 0 && caret.y() > 0;
        setTextIfChanged(stRow, known ? QStringLiteral("Row: %1").arg(caret.y()) : QString());
        setTextIfChanged(stCol, known ? QStringLiteral("Col: %1").arg(caret.x()) : QString());
        const bool modified = editor->IsEditorModified();
        // Visibility is only touched when it is wrong: modified and hidden give true == true, so
        // the label is shown.
        if (stModified->isHidden() == modified)
            stModified->setVisible(modified);
        setTextIfChanged(stKeyboard, keyboardPanelText(editor->GetEditModeText()));
        return;
    }
    setTextIfChanged(stRow, QString());
    setTextIfChanged(stCol, QString());
    // With no active editor, the keyboard panel is built from an empty mode text.
    setTextIfChanged(stKeyboard, keyboardPanelText(QString()));
    if (!stModified->isHidden())
        stModified->setVisible(false);
}

void TWorkbookMainForm::showEvent(QShowEvent* event) {
    TMainForm::showEvent(event);
    // Only the first show starts the timers; later shows, after a hide or minimise, change
    // nothing.
    if (fShown)
        return;
    fShown = true;
    // Read once straight away, so the labels are right before the first timer tick.
    UpdateLockKeys();
    LockKeyTimer->start();
    Ab->lblVerInfo->setText(versionCaption());
    VerTimer->start();
}

void TWorkbookMainForm::showProfileManager() {
    TPMDlg::Execute(this);
}

void TWorkbookMainForm::VerTimerTimer() {
    VerTimer->stop();
    // The check never troubles the user: a setting that cannot be read means no check.
    try {
        IniFile settings;
        // Loaded without asking for error text; a file that cannot be loaded simply ends the
        // check.
        if (!settings.load(EditorSettings::filePath()))
            return;
        // Kept in a member, because UpdDlgButtonClicked needs the download address later.
        fUpdateAddresses = updateAddresses(settings);
        // With no version address there is no check.
        if (fUpdateAddresses.versionUrl.isEmpty())
            return;
        fUpdateCheck = new TUpdateCheck(this);
        connect(fUpdateCheck, &TUpdateCheck::answered, this, [this](const QString& newest) {
            // The check is the sender of this very signal, so it is deleted later rather than
            // here.
            fUpdateCheck->deleteLater();
            fUpdateCheck = nullptr;
            try {
                // Any exception from the notice stops here, inside the signal handler.
                ShowUpdateNotice(newest);
            } catch (...) {
            }
        });
        fUpdateCheck->start(fUpdateAddresses.versionUrl);
    } catch (...) {
    }
}

void TWorkbookMainForm::ShowUpdateNotice(const QString& newest) {
    // Nothing is offered unless isUpdateNews accepts the answer against the program's own version.
    if (!isUpdateNews(newest, GetExeVersion()))
        return;
    if (prompter().askDownloadUpdate(updateNoticeText(newest)))
        UpdDlgButtonClicked();
}

void TWorkbookMainForm::UpdDlgButtonClicked() {
    // A page that cannot be shown is not reported.
    openWebPage(fUpdateAddresses.downloadUrl);
}

} // namespace mb
