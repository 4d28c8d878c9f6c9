/*
 * Creates editor pages of three kinds (borderless inside an owner widget, a child window of a
 * QMdiArea, a tab sheet), ties each window to a shared TEditor and keeps the editors in order of
 * creation. attach links a form to its editor, so both the form's fEditor and the factory's list
 * hold it. CanCloseAllEditors and CloseAllEditors walk a copy of the list, newest page first. A
 * form's destructor takes its editor out of the list through UnregisterEditor.
 */
#include "IDE/editor/TEditorFactory.h"

#include "IDE/editor/TEditor.h"
#include "IDE/editor/TEditorForm.h"
#include "IDE/editor/TEditorTabSheet.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mb {

// The form keeps the editor through fEditor, so the editor lives on after the factory drops it for
// as long as any holder remains.
std::shared_ptr<TEditor> TEditorFactory::attach(TEditorForm* form) {
    auto editor = std::make_shared<TEditor>(form);
    form->fEditor = editor;
    return editor;
}

bool TEditorFactory::CanCloseAllEditors() {
    // The list may change while a page asks (a save dialog runs the event loop).
    const auto pages = fEditors;
    // Newest page first; the first page that answers Cancel stops the walk, and the older pages
    // are not asked.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (!(*it)->AskSaveChanges())
            return false;
    return true;
}

void TEditorFactory::CloseAllEditors() {
    // Copied as above; pages whose window is already gone (form() null) are passed over, and the
    // others close without the save question.
    const auto pages = fEditors;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (TEditorForm* form = (*it)->form())
            form->closeWithoutQuestion();
}

std::shared_ptr<IEditor> TEditorFactory::CreateBorderlessEditor(QWidget* owner) {
    auto* form = new TEditorForm(TEditorKind::ekBorderless, owner);
    // With a null owner the form has no parent; a layout is made only when the owner has none,
    // otherwise the form joins the existing one.
    if (owner) {
        if (!owner->layout()) {
            auto* layout = new QVBoxLayout(owner);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        owner->layout()->addWidget(form);
    }
    form->setVisible(true);
    auto editor = attach(form);
    fEditors.push_back(editor);
    return editor;
}

std::shared_ptr<IEditor> TEditorFactory::CreateMdiChildEditor(QMdiArea* owner) {
    if (!owner)
        return nullptr;
    // Made without a parent; addSubWindow puts it into a new QMdiSubWindow, and the connection
    // marks the page active exactly when that sub window becomes the active one.
    auto* form = new TEditorForm(TEditorKind::ekMDIChild, nullptr);
    auto editor = attach(form);
    QMdiSubWindow* sub = owner->addSubWindow(form);
    QObject::connect(owner, &QMdiArea::subWindowActivated, form,
                     [form, sub](QMdiSubWindow* active) { form->SetActiveEditor(active == sub); });
    sub->show();
    form->DoActivate();
    fEditors.push_back(editor);
    return editor;
}

std::shared_ptr<IEditor> TEditorFactory::CreateTabEditor(QTabWidget* pageControl) {
    if (!pageControl)
        return nullptr;
    TEditorTabSheet* sheet = nullptr;
    // If any step throws, deleting the sheet also deletes the form made as its child, and the
    // caller gets nullptr.
    try {
        sheet = new TEditorTabSheet(pageControl);
        auto* form = new TEditorForm(TEditorKind::ekInTabsheet, sheet);
        sheet->setForm(form);
        auto editor = attach(form);
        form->setVisible(true);
        sheet->addToPageControl();
        form->setFocus();
        fEditors.push_back(editor);
        return editor;
    } catch (...) {
        delete sheet;
        return nullptr;
    }
}

int TEditorFactory::GetEditorCount() const {
    return static_cast<int>(fEditors.size());
}

std::shared_ptr<IEditor> TEditorFactory::GetEditorAt(int index) const {
    // An index out of range, negative ones too, gives nullptr: with 3 pages, index 3 or -1 both
    // return nullptr.
    if (index < 0 || index >= GetEditorCount())
        return nullptr;
    return fEditors[static_cast<std::size_t>(index)];
}

void TEditorFactory::UnregisterEditor(const IEditor* editor) {
    // Found by address; an editor no longer in the list is ignored, and only the first match is
    // erased.
    auto it = std::find_if(fEditors.begin(), fEditors.end(),
                           [editor](const std::shared_ptr<TEditor>& e) { return e.get() == editor; });
    if (it != fEditors.end())
        fEditors.erase(it);
}

} // namespace mb
