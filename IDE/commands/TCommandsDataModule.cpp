/*
 * Holds the editor's command actions and the services they share. The constructor registers the
 * module as the one CommandsDataModule() returns. It then builds each action through addAction,
 * which ties the action's trigger and its enable rule to whatever target the matching
 * Active...Commands function yields at that moment. After that it fills the highlighters, the open
 * filter, the data folders and the recent-file list. Most actions start disabled, so UpdateActions
 * must run to set their states from their rules. The destructor writes the recent files back and
 * clears the registration.
 */
#include "IDE/commands/TCommandsDataModule.h"

#include "IDE/commands/Actions.h"

#include "IDE/core/DocumentDispatch.h"
#include "IDE/core/FileFilters.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/prompts/Prompter.h"
#include "shared/platform/DataPaths.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QWidget>

namespace mb {

namespace {

// One pointer shared by the constructor, the destructor and CommandsDataModule(); it is null
// before a module exists and after it ends.
TCommandsDataModule*& instance() {
    static TCommandsDataModule* module = nullptr;
    return module;
}

// Each call makes a new separator owned by the given object, so every menu gets its own.
QAction* separator(QObject* owner) {
    auto* line = new QAction(owner);
    line->setSeparator(true);
    return line;
}

} // namespace

TCommandsDataModule* CommandsDataModule() {
    return instance();
}

template <class I>
QAction* TCommandsDataModule::addAction(const char* name, const char* caption, const char* shortcut,
                                        const char* hint, const char* category,
                                        std::shared_ptr<I> (*active)(), void (I::*execute)(),
                                        bool (I::*enabled)() const) {
    QAction* action = makeAction(this, name, caption, shortcut, hint);
    action->setProperty("category", QString::fromUtf8(category));
    // Stays disabled until UpdateActions finds a target whose query agrees.
    action->setEnabled(false);
    // The target is looked up when the action fires, not when it is built, so the action acts on
    // whichever page is active then. With no target, firing does nothing. The call runs through
    // runGuarded.
    connect(action, &QAction::triggered, this, [active, execute] {
        runGuarded([&] {
            if (auto target = active())
                ((*target).*execute)();
        });
    });
    // One rule per action, kept in creation order; UpdateActions evaluates every one.
    fRules.emplace_back(action, [active, enabled] {
        auto target = active();
        return target && ((*target).*enabled)();
    });
    return action;
}

TCommandsDataModule::TCommandsDataModule(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("CommandsDataModule"));
    // Set first; the destructor clears it only if it still points here.
    instance() = this;

    using F = IFileCommands;
    using E = IEditCommands;
    using S = ISearchCommands;
    actFileSave = addAction("actFileSave", "&Save", "Ctrl+S", "Save", "File", &ActiveFileCommands,
                            &F::SaveFile, &F::CanSaveFile);
    actFileSaveAs = addAction("actFileSaveAs", "Save &As...", "", "Save as...", "File", &ActiveFileCommands,
                              &F::SaveFileAs, &F::CanSaveFileAs);
    actFileClose = addAction("actFileClose", "&Close", "Ctrl+F4", "Close", "File", &ActiveFileCommands,
                             &F::CloseScriptFile, &F::CanCloseScriptFile);
    actFilePrint = addAction("actFilePrint", "&Print...", "", "Print", "File", &ActiveFileCommands,
                             &F::PrintFile, &F::CanPrintFile);
    actEditCut = addAction("actEditCut", "Cu&t", "Ctrl+X", "Cut", "Edit", &ActiveEditCommands, &E::CutText,
                           &E::CanCutText);
    actEditCopy = addAction("actEditCopy", "&Copy", "Ctrl+C", "Copy", "Edit", &ActiveEditCommands,
                            &E::CopyText, &E::CanCopyText);
    actEditPaste = addAction("actEditPaste", "&Paste", "Ctrl+V", "Paste", "Edit", &ActiveEditCommands,
                             &E::PasteText, &E::CanPasteText);
    actEditDelete = addAction("actEditDelete", "De&lete", "", "Delete", "Edit", &ActiveEditCommands,
                              &E::DeleteText, &E::CanDeleteText);
    actEditUndo = addAction("actEditUndo", "&Undo", "Ctrl+Z", "Undo", "Edit", &ActiveEditCommands,
                            &E::UndoEdit, &E::CanUndoEdit);
    actEditRedo = addAction("actEditRedo", "&Redo", "Ctrl+Shift+Z", "Redo", "Edit", &ActiveEditCommands,
                            &E::RedoEdit, &E::CanRedoEdit);
    actEditSelectAll = addAction("actEditSelectAll", "Select &All", "Ctrl+A", "Select All", "Edit",
                                 &ActiveEditCommands, &E::SelectAllText, &E::CanSelectAllText);
    actSearchFind = addAction("actSearchFind", "&Find...", "Ctrl+F", "Find", "Search", &ActiveSearchCommands,
                              &S::StartFind, &S::CanStartFind);
    actSearchFindNext = addAction("actSearchFindNext", "Find &Next", "F3", "Find Next", "Search",
                                  &ActiveSearchCommands, &S::FindForward, &S::CanFindForward);
    actSearchFindPrev = addAction("actSearchFindPrev", "Find &Previous", "Shift+F3", "Find Previous",
                                  "Search", &ActiveSearchCommands, &S::FindBackward, &S::CanFindBackward);
    actSearchReplace = addAction("actSearchReplace", "&Replace...", "Ctrl+H", "Search & Replace", "Search",
                                 &ActiveSearchCommands, &S::StartReplace, &S::CanStartReplace);
    actScriptRun = addAction("actScriptRun", "Run", "", "Run Script", "File", &ActiveFileCommands,
                             &F::RunScript, &F::CanRunScript);
    actCompile = addAction("actCompile", "Build", "", "Build Compiled Executable Script", "File",
                           &ActiveFileCommands, &F::BuildScript, &F::CanBuildScript);
    // Run and Build start enabled even though they carry rules like the rest; the next
    // UpdateActions sets them by their rule like any other action.
    actScriptRun->setEnabled(true);
    actCompile->setEnabled(true);

    // Print, Find Next and Find Previous get no icon here; setThemeIcon skips names the theme
    // lacks.
    const std::pair<QAction*, const char*> icons[] = {
        {actFileSave, "document-save"},     {actFileSaveAs, "document-save-as"},
        {actFileClose, "window-close"},
        {actEditCut, "edit-cut"},           {actEditCopy, "edit-copy"},
        {actEditPaste, "edit-paste"},       {actEditDelete, "edit-delete"},
        {actEditUndo, "edit-undo"},         {actEditRedo, "edit-redo"},
        {actEditSelectAll, "edit-select-all"}, {actSearchFind, "edit-find"},
        {actSearchReplace, "edit-find-replace"}, {actScriptRun, "media-playback-start"},
        {actCompile, "system-run"},
    };
    for (const auto& [action, icon] : icons)
        setThemeIcon(action, icon);

    // The open filter is derived from the highlighter list, so the list must be filled first.
    ListHighlighters(fHighlighters, false);
    fOpenFilter = toDialogFilter(openDialogFilter(fHighlighters));

    CmAppData = dataDir();
    UserAppData = configDir();
    // A folder that cannot be made is not reported: what is later written there fails on its own.
    ensurePrivateDir(CmAppData + QStringLiteral("/Profiles"));
    ensurePrivateDir(UserAppData);

    // A missing or unreadable list only produces a warning; the module goes on with whatever fMRU
    // holds.
    QString error;
    if (!fMRU.load(recentFilesPath(), &error))
        qWarning("Cannot read the recent files: %s", qPrintable(error));
}

TCommandsDataModule::~TCommandsDataModule() {
    QString error;
    // Written again here so entries added since the last saveRecentFiles survive; a failure only
    // produces a warning.
    if (!saveRecentFiles(&error))
        qWarning("Cannot write the recent files: %s", qPrintable(error));
    // Cleared only when it still points at this module, so a module registered later stays
    // reachable.
    if (instance() == this)
        instance() = nullptr;
}

QString TCommandsDataModule::recentFilesPath() const {
    return UserAppData + QStringLiteral("/recent-files");
}

bool TCommandsDataModule::saveRecentFiles(QString* error) const {
    // The settings folder is ensured again before every write, not only at construction.
    ensurePrivateDir(UserAppData);
    return fMRU.save(recentFilesPath(), error);
}

const HighlighterInfo* TCommandsDataModule::GetHighlighterForFile(const QString& fileName) const {
    // An empty name has no extension to match, so it gets no highlighter.
    if (fileName.isEmpty())
        return nullptr;
    return FindHighlighterByExtension(fHighlighters, fileExtension(fileName));
}

bool TCommandsDataModule::GetSaveFileName(QString& fileName, const HighlighterInfo* highlighter) {
    Prompter::FileDialog dialog;
    dialog.caption = QStringLiteral("Save As");
    // A current name opens the dialog in its folder with that name filled in; an empty one leaves
    // both to the dialog.
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        dialog.folder = info.absolutePath();
        dialog.fileName = info.fileName();
    }
    if (highlighter) {
        dialog.filter = toDialogFilter(highlighter->defaultFilter);
        // The extension is remembered, so a later call without a highlighter still offers the last
        // one as the default suffix.
        fSaveDefaultExt = highlighter->defaultExtension;
    } else {
        dialog.filter = toDialogFilter(allFilesFilter());
    }
    dialog.defaultSuffix = fSaveDefaultExt;
    QString chosen;
    // Cancel or an empty choice returns false and leaves fileName as it was.
    if (!prompter().getSaveFileName(dialog, &chosen) || chosen.isEmpty())
        return false;
    // A name typed without extension takes the dialog's default one.
    if (fileExtension(chosen).isEmpty() && !fSaveDefaultExt.isEmpty())
        chosen += fSaveDefaultExt;
    fileName = fullDocumentPath(chosen);
    return true;
}

bool TCommandsDataModule::ExecuteOpenDialog(QString& fileName) {
    Prompter::FileDialog dialog;
    dialog.caption = QStringLiteral("Open");
    dialog.filter = fOpenFilter;
    QString chosen;
    if (!prompter().getOpenFileName(dialog, &chosen) || chosen.isEmpty())
        return false;
    fileName = fullDocumentPath(chosen);
    return true;
}

int TCommandsDataModule::GetUntitledNumber() {
    // Numbers come from fUntitledNumbers; each should be handed back through ReleaseUntitledNumber
    // when its page no longer uses it.
    return fUntitledNumbers.take();
}

void TCommandsDataModule::ReleaseUntitledNumber(int number) {
    fUntitledNumbers.release(number);
}

void TCommandsDataModule::AddMRUEntry(const QString& fileName) {
    fMRU.add(fileName);
}

void TCommandsDataModule::RemoveMRUEntry(const QString& fileName) {
    fMRU.remove(fileName);
}

int TCommandsDataModule::GetMRUEntries() const {
    return fMRU.count();
}

QString TCommandsDataModule::GetMRUEntry(int index) const {
    return fMRU.at(index);
}

// Lists Undo and Redo, a separator, the four clipboard commands, another separator, then Select
// All. The actions themselves are shared, so the same action object appears in every menu passed
// here.
void TCommandsDataModule::addEditActions(QWidget* menu) const {
    menu->addAction(actEditUndo);
    menu->addAction(actEditRedo);
    menu->addAction(separator(menu));
    for (QAction* action : {actEditCut, actEditCopy, actEditPaste, actEditDelete})
        menu->addAction(action);
    menu->addAction(separator(menu));
    menu->addAction(actEditSelectAll);
}

void TCommandsDataModule::UpdateActions() {
    // Each action takes its rule's answer at this moment; nothing is cached between calls.
    for (auto& [action, enabled] : fRules)
        action->setEnabled(enabled());
}

} // namespace mb
