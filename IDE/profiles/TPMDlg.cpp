/*
 * Manages the server profiles: a tree with an SFTP root and an FTP(S) root lists the profile files
 * in the profiles folder, and the panel beside it holds one editing frame for the selected
 * profile. Selecting a profile closes the current frame, offering to save its edits, then loads a
 * frame of the matching kind; Add, Rename and Delete act on the file in CurrentFName and keep the
 * tree sorted. The tree is filled on first show, and slots and done run their work through
 * runGuarded.
 */
#include "IDE/profiles/TPMDlg.h"

#include "IDE/core/ProfileStore.h"
#include "IDE/profiles/TFTPSFrame.h"
#include "IDE/profiles/TNewProfDlg.h"
#include "IDE/profiles/TSFTPFrame.h"
#include "IDE/prompts/Prompter.h"
#include "shared/platform/DataPaths.h"
#include "shared/profiles/ProfilePaths.h"
#include "shared/profiles/TFTPSProfile.h"
#include "shared/profiles/TSFTPProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace mb {

namespace {

// The theme's server icon, else the style's network drive icon.
QIcon profileIcon(const QWidget* w) {
    return QIcon::fromTheme(QStringLiteral("network-server"),
                            w->style()->standardIcon(QStyle::SP_DriveNetIcon));
}

// Puts a profile's node into its place among the root's, sorted by name without regard to case.
void insertSorted(QTreeWidgetItem* root, QTreeWidgetItem* node) {
    // A linear scan puts the node after every child whose name sorts before or equal to it
    // ignoring case: inserting "beta" among "alpha" and "Beta" gives index 2.
    int at = 0;
    while (at < root->childCount() &&
           root->child(at)->text(0).compare(node->text(0), Qt::CaseInsensitive) <= 0)
        ++at;
    root->insertChild(at, node);
}

} // namespace

TPMDlg::TPMDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPMDlg"));
    setWindowTitle(QStringLiteral("Mallowbrine Profile Manager"));
    // A fixed dialog frame: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    TView = new QTreeWidget(this);
    TView->setObjectName(QStringLiteral("TView"));
    TView->setHeaderHidden(true);
    TView->setColumnCount(1);
    TView->setRootIsDecorated(true);
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    // The order matters: showEvent takes top-level item 0 as the SFTP root and item 1 as the
    // FTP(S) root.
    for (const char* caption : {"SFTP Profiles", "FTP(S) Profiles"}) {
        auto* root = new QTreeWidgetItem(TView, {QString::fromLatin1(caption)});
        root->setIcon(0, folder);
    }

    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRename = new QPushButton(QStringLiteral("Rename"), this);
    btnRename->setObjectName(QStringLiteral("btnRename"));
    btnDel = new QPushButton(QStringLiteral("Delete"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // No button becomes default when focused, so Enter never clicks Add, Rename, Delete or Close.
    for (QPushButton* b : {btnAdd, btnRename, btnDel, Button1})
        b->setAutoDefault(false);

    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("FPanel"));
    auto* panelLayout = new QVBoxLayout(FPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    fEmpty = new QLabel(QStringLiteral("No Profile Selected"), FPanel);
    fEmpty->setAlignment(Qt::AlignCenter);
    fEmpty->setFrameShape(QFrame::StyledPanel);
    panelLayout->addWidget(fEmpty);

    auto* left = new QVBoxLayout;
    left->addWidget(TView, 1);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnRename, btnDel})
        commands->addWidget(b);
    left->addLayout(commands);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 0);
    top->addWidget(FPanel, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    TView->setMinimumWidth(left->sizeHint().width());
    // The designed size, larger when the desktop's fonts need more room.
    TSFTPFrame sample;
    const QSize frameSize = sample.sizeHint();
    const int width = std::max(600, TView->minimumWidth() + frameSize.width() + 3 * layout->spacing() + 24);
    const int height =
        std::max(359, frameSize.height() + Button1->sizeHint().height() + 3 * layout->spacing() + 24);
    setFixedSize(width, height);

    // Each signal's work goes through runGuarded; capturing by reference is fine because the call
    // finishes before the slot returns.
    connect(TView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem* previous) {
                runGuarded([&] { TViewChange(node, previous); });
            });
    connect(btnAdd, &QPushButton::clicked, this, [this] { runGuarded([this] { btnAddClick(); }); });
    connect(btnRename, &QPushButton::clicked, this, [this] { runGuarded([this] { btnRenameClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { runGuarded([this] { btnDelClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &TPMDlg::reject);
}

TPMDlg::~TPMDlg() = default;

void TPMDlg::Execute(QWidget* parent) {
    TPMDlg dialog(parent);
    dialog.exec();
}

void TPMDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // fFilled keeps a later show from refilling the tree and losing the open frame.
    if (fFilled)
        return;
    fFilled = true;
    runGuarded([this] {
        nsftp = TView->topLevelItem(0);
        nftps = TView->topLevelItem(1);
        fFolder = profilesDir();
        ensurePrivateDir(fFolder);
        CurrentFName.clear();
        FillProfileTree();
    });
}

void TPMDlg::FillProfileTree() {
    const QIcon icon = profileIcon(this);
    // Blocking signals keeps the removal and re-adding of nodes from reaching TViewChange; nodes
    // follow listProfileFiles's order.
    const QSignalBlocker quiet(TView);
    for (auto [root, extension] :
         {std::pair{nsftp, TSFTPProfile::kExtension}, std::pair{nftps, TFTPSProfile::kExtension}}) {
        qDeleteAll(root->takeChildren());
        for (const QString& path : listProfileFiles(fFolder, extension)) {
            auto* node = new QTreeWidgetItem(root, {ProfileDisplayName(path)});
            node->setIcon(0, icon);
        }
    }
    TView->expandToDepth(0);
}

QTreeWidgetItem* TPMDlg::AddProfileNode(QTreeWidgetItem* root, const QString& path) {
    auto* node = new QTreeWidgetItem({ProfileDisplayName(path)});
    node->setIcon(0, profileIcon(this));
    insertSorted(root, node);
    root->setExpanded(true);
    // Not quiet, so the new node's selection loads its profile into the panel through TViewChange.
    TView->setCurrentItem(node);
    return node;
}

// A node's path is folder, slash, node text and its root's extension: "web" under the SFTP root
// gives fFolder + "/web" + TSFTPProfile::kExtension. Roots and null give an empty path, so node
// text must stay equal to the file's display name.
QString TPMDlg::nodePath(const QTreeWidgetItem* node) const {
    if (!node || !node->parent())
        return {};
    const char* extension = node->parent() == nsftp   ? TSFTPProfile::kExtension
                            : node->parent() == nftps ? TFTPSProfile::kExtension
                                                      : nullptr;
    if (!extension)
        return {};
    return fFolder + QLatin1Char('/') + node->text(0) + QLatin1String(extension);
}

// Reverse lookup by building each child's path; null when no node matches.
QTreeWidgetItem* TPMDlg::nodeOf(const QString& path) const {
    for (QTreeWidgetItem* root : {nsftp, nftps})
        for (int i = 0; root && i < root->childCount(); ++i)
            if (nodePath(root->child(i)) == path)
                return root->child(i);
    return nullptr;
}

// Moves the selection without calling TViewChange.
void TPMDlg::selectQuietly(QTreeWidgetItem* node) {
    const QSignalBlocker quiet(TView);
    TView->setCurrentItem(node);
}

void TPMDlg::TViewChange(QTreeWidgetItem* node, QTreeWidgetItem* previous) {
    const QString path = nodePath(node);
    // A root, or a profile whose file has gone, leaves the current frame open.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    try {
        CloseProfileFrame();
    } catch (...) {
        // The edits could not be saved: their profile stays open and selected.
        selectQuietly(previous);
        throw;
    }
    // CloseProfileFrame has already run, so at most one frame exists in the panel at a time.
    TProfileBaseFrame* frame = nullptr;
    if (node->parent() == nsftp)
        frame = new TSFTPFrame(FPanel);
    else
        frame = new TFTPSFrame(FPanel);
    frame->IsModified = false;
    frame->showProfileName(path);
    try {
        frame->Load(path);
    } catch (...) {
        delete frame;
        CurrentFName.clear();
        throw;
    }
    Frame = frame;
    fEmpty->hide();
    FPanel->layout()->addWidget(Frame);
    Frame->show();
    // Set only once the frame is in place; Rename and Delete act on this path.
    CurrentFName = path;
}

void TPMDlg::CloseProfileFrame() {
    if (!Frame)
        return;
    // Answering No discards the edits; an exception from btnSaveClick skips the deletion below,
    // leaving Frame open for the caller to handle.
    if (Frame->IsModified &&
        prompter().askYesNo(QStringLiteral("Profile was modified, do you want to save the changes before "
                                           "switching to a different profile?"),
                            Prompter::Icon::Information) == Prompter::Answer::Yes)
        Frame->btnSaveClick();
    delete Frame;
    Frame = nullptr;
    fEmpty->show();
}

void TPMDlg::btnAddClick() {
    int type = 0;
    QString name;
    if (TNewProfDlg::Execute(this, type, name) != QDialog::Accepted)
        return;
    if (const QString problem = profileNameProblem(name); !problem.isEmpty()) {
        prompter().showWarning(problem);
        return;
    }
    const bool sftp = type == 0;
    const QString path = fFolder + QLatin1Char('/') + name +
                         QLatin1String(sftp ? TSFTPProfile::kExtension : TFTPSProfile::kExtension);
    // isSymLink also catches a link to nothing, which exists() reports as absent.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        prompter().showWarning(
            QStringLiteral("Cannot create profile because a profile with the same name already exists."));
        return;
    }
    ensurePrivateDir(fFolder);
    // The new file holds a new record of its kind from the start.
    if (sftp)
        TSFTPProfile().SaveToFile(path);
    else
        TFTPSProfile().SaveToFile(path);
    AddProfileNode(sftp ? nsftp : nftps, path);
}

void TPMDlg::btnRenameClick() {
    if (CurrentFName.isEmpty())
        return;
    const QString current = ProfileDisplayName(CurrentFName);
    QString answer;
    // An empty answer asks again; cancelling restores the current name, which ends the loop and
    // then returns unchanged.
    do {
        answer = current;
        if (!prompter().askText(QStringLiteral("Rename Profile"), QStringLiteral("New name: "), answer))
            answer = current;
    } while (answer.isEmpty());
    if (answer == current)
        return;
    const ProfileRename renamed = renameProfileFile(CurrentFName, answer);
    if (!renamed.renamed) {
        prompter().showWarning(renamed.warning);
        return;
    }
    // The tree is updated quietly so the open frame is not reloaded; it keeps its unsaved edits
    // but saves to the renamed file.
    if (QTreeWidgetItem* node = nodeOf(CurrentFName)) {
        // To its place in the sorted list, still selected.
        const QSignalBlocker quiet(TView);
        QTreeWidgetItem* root = node->parent();
        root->removeChild(node);
        node->setText(0, answer);
        insertSorted(root, node);
        TView->setCurrentItem(node);
    }
    CurrentFName = renamed.newPath;
    if (Frame) {
        Frame->showProfileName(CurrentFName);
        Frame->fFilename = CurrentFName;
    }
}

void TPMDlg::btnDelClick() {
    if (CurrentFName.isEmpty())
        return;
    const QString name = ProfileDisplayName(CurrentFName);
    if (prompter().askYesNo(
            QStringLiteral("Are you sure you want to delete the \"%1\" server profile?").arg(name),
            Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    // A file already gone leaves everything as it is.
    if (!QFileInfo::exists(CurrentFName))
        return;
    // The frame closes first, perhaps saving, so the file is not rewritten after removal.
    CloseProfileFrame();
    QFile file(CurrentFName);
    // A failed removal leaves the tree and CurrentFName as they were and throws to the runGuarded
    // call around the click.
    if (!file.remove())
        throw std::runtime_error(QStringLiteral("Cannot delete the profile \"%1\": %2")
                                     .arg(CurrentFName, file.errorString())
                                     .toStdString());
    // Looked up before CurrentFName is cleared, since nodeOf matches by path; deleting the item
    // takes it out of the tree.
    QTreeWidgetItem* node = nodeOf(CurrentFName);
    CurrentFName.clear();
    delete node;
}

void TPMDlg::done(int result) {
    // Close, Escape and the window's close button all end here; the dialog closes only if
    // CloseProfileFrame ran to its end, so a failed save keeps it open with its edits.
    bool closed = false;
    runGuarded([&] {
        CloseProfileFrame();
        closed = true;
    });
    if (closed)
        QDialog::done(result);
}

} // namespace mb
