#pragma once

#include "IDE/editor/EditorInterfaces.h"

#include <memory>

namespace mb {

// The process-wide editor factory (created on first use, before any page) and
// the four interfaces of the active page, which always belong to one page or
// are all empty.
std::shared_ptr<IEditorFactory>& EditorFactory();

std::shared_ptr<IEditor> ActiveEditor();
std::shared_ptr<IEditCommands> ActiveEditCommands();
std::shared_ptr<IFileCommands> ActiveFileCommands();
std::shared_ptr<ISearchCommands> ActiveSearchCommands();

struct PageInterfaces {
    std::shared_ptr<IEditor> editor;
    std::shared_ptr<IEditCommands> edit;
    std::shared_ptr<IFileCommands> file;
    std::shared_ptr<ISearchCommands> search;
};

void setActivePage(const PageInterfaces& page);
// Clears each reference that still refers to this page's interface; one
// that meanwhile belongs to another page is left alone.
void clearActivePage(const PageInterfaces& page);

} // namespace mb
