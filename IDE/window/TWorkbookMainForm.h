#pragma once

#include "IDE/core/UpdateCheck.h"
#include "IDE/window/TMainForm.h"

class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;

namespace mb {

class AboutDialog;
class TUpdateCheck;

// The editor's main window: the pages as tabs, menus and a tool bar for the
// commands, the recent files, the status bar, help and the about page.
class TWorkbookMainForm final : public TMainForm {
    Q_OBJECT
public:
    explicit TWorkbookMainForm(const QStringList& commandLineFiles = {}, QWidget* parent = nullptr);
    ~TWorkbookMainForm() override;

    std::shared_ptr<IEditor> CreateEditorPage(const QString& fileName) override;

    QTabWidget* pctrlMain;
    QAction* actViewPM;
    QAction* actHelpCtx;
    QAction* actHelpAbout;
    QLabel* stCol;
    QLabel* stRow;
    QLabel* stModified;
    // The keyboard-state panel: the lock keys that are on, and INS or OVR.
    QLabel* stCaps;
    QLabel* stNum;
    QLabel* stScrl;
    QLabel* stKeyboard;
    QMenu* mnuRecent;
    AboutDialog* Ab;
    // Starts the update check 100 ms after the window is first shown.
    QTimer* VerTimer;
    // Reads the lock keys while the window is there.
    QTimer* LockKeyTimer;
    static constexpr int kLockKeyIntervalMs = 250;

protected:
    void UpdateStatusBarPanels() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void UpdateLockKeys();
    void fillRecentMenu();
    void fillPageList(QMenu* menu);
    void showCloseButtonOnCurrentTab();
    void closeTab(int index);
    void showProfileManager();
    // The update check, once per start (see VerTimer).
    void VerTimerTimer();
    void ShowUpdateNotice(const QString& newest);
    void UpdDlgButtonClicked();

    bool fShown = false;
    UpdateAddresses fUpdateAddresses;
    TUpdateCheck* fUpdateCheck = nullptr;
};

} // namespace mb
