/*
 * Keeps one shared record of the editor factory and of the active page's four interfaces, each in
 * a function-local static built on its first call. setActivePage replaces all four at once.
 * clearActivePage empties only the references that still point at the given page's objects, so a
 * page that closes after another became active leaves the newer page's references in place.
 */
#include "IDE/editor/EditorReferences.h"

#include "IDE/editor/TEditorFactory.h"

namespace mb {

namespace {

PageInterfaces& active() {
    static PageInterfaces refs;
    return refs;
}

// Compares pointers, not contents: an empty reference stays as it is, and one holding another
// page's object is kept.
template <class I> void clearIfSame(std::shared_ptr<I>& ref, const std::shared_ptr<I>& page) {
    if (ref && ref == page)
        ref.reset();
}

} // namespace

std::shared_ptr<IEditorFactory>& EditorFactory() {
    static std::shared_ptr<IEditorFactory> factory = std::make_shared<TEditorFactory>();
    return factory;
}

std::shared_ptr<IEditor> ActiveEditor() {
    return active().editor;
}

std::shared_ptr<IEditCommands> ActiveEditCommands() {
    return active().edit;
}

std::shared_ptr<IFileCommands> ActiveFileCommands() {
    return active().file;
}

std::shared_ptr<ISearchCommands> ActiveSearchCommands() {
    return active().search;
}

void setActivePage(const PageInterfaces& page) {
    active() = page;
}

void clearActivePage(const PageInterfaces& page) {
    PageInterfaces& refs = active();
    clearIfSame(refs.editor, page.editor);
    clearIfSame(refs.edit, page.edit);
    clearIfSame(refs.file, page.file);
    clearIfSame(refs.search, page.search);
}

} // namespace mb
