#pragma once

#include "IDE/window/TMainForm.h"

class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace mb {

class AboutDialog;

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
    QLabel* stKeyboard;
    QMenu* mnuRecent;
    AboutDialog* Ab;

protected:
    void UpdateStatusBarPanels() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void fillRecentMenu();
    void fillPageList(QMenu* menu);
    void showCloseButtonOnCurrentTab();
    void closeTab(int index);
    // Seam for the profile manager dialog.
    void showProfileManager() {}

    bool fShown = false;
};

} // namespace mb
