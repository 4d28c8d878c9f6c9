#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mb {

class TProfileBaseFrame;

// The profile manager: the profile files of the profile folder in a tree
// under "SFTP Profiles" and "FTP(S) Profiles", the commands to add, rename
// and delete them, and the frame that edits the selected one.
class TPMDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TPMDlg(QWidget* parent = nullptr);
    ~TPMDlg() override;

    static void Execute(QWidget* parent);

    // Lists the profile files, each kind sorted by name.
    void FillProfileTree();
    // Adds a profile's node under a root and selects it (which opens it).
    QTreeWidgetItem* AddProfileNode(QTreeWidgetItem* root, const QString& path);
    // Offers to save a modified frame, then removes it. Raises, keeping the
    // frame, when the save fails.
    void CloseProfileFrame();

    void btnAddClick();
    void btnRenameClick();
    void btnDelClick();

    QTreeWidget* TView;
    QPushButton* btnAdd;
    QPushButton* btnRename;
    QPushButton* btnDel;
    QPushButton* Button1;
    QWidget* FPanel;
    QTreeWidgetItem* nsftp = nullptr;
    QTreeWidgetItem* nftps = nullptr;
    TProfileBaseFrame* Frame = nullptr;
    QString CurrentFName;

    // Closing (Close, Escape, the window's button) first offers to save.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TViewChange(QTreeWidgetItem* node, QTreeWidgetItem* previous);
    // The profile file a node stands for; empty for the roots.
    QString nodePath(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* nodeOf(const QString& path) const;
    // Selects a node without opening it (the frame stays as it is).
    void selectQuietly(QTreeWidgetItem* node);

    QString fFolder;
    QLabel* fEmpty;
    bool fFilled = false;
};

} // namespace mb
