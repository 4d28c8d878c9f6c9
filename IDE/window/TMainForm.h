#pragma once

#include "IDE/editor/EditorInterfaces.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QScreen;

namespace mb {

class TCommandsDataModule;

// The editor's main window without its page control: the command module, the
// window settings, the document dispatcher and the file commands.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The document dispatcher: kind 0 opens a file (or brings its page
    // forward), kinds 1 to 3 create a page and fill it from a wizard.
    void OpenEditorFile(const QString& fileName, int kind);
    void OpenCommandLineFiles(const QStringList& arguments);
    virtual std::shared_ptr<IEditor> CreateEditorPage(const QString& fileName);
    virtual bool AllowCloseAll();
    void LoadWindowSettings();
    void SaveWindowSettings();

    // The update rules of every action and the status bar, run whenever the
    // event loop has nothing else to do.
    void UpdateIdleState();

    QAction* actFileNew;
    QAction* actFileOpen;
    QAction* actFileCloseAll;
    QAction* actFileExit;
    QAction* actViewStatusbar;
    QAction* actNewImport;
    QAction* actNewTestCase;

protected:
    // The template wizard, the import wizard or the test-case builder: true
    // with the file that fills the new page.
    virtual bool ExecuteWizard(int kind, QString& outputFile);
    virtual void UpdateStatusBarPanels() {}
    void closeEvent(QCloseEvent* event) override;
    // Closes every page without asking, writes the settings and frees the
    // command module; once only.
    void finishSession();

private:
    // The screen a window opens on: the one under the mouse pointer, else the primary one.
    static QScreen* openingScreen();

    std::unique_ptr<TCommandsDataModule> fCommands;
    bool fFinished = false;
};

} // namespace mb
