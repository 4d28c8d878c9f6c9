#pragma once

#include "IDE/editor/EditorInterfaces.h"

#include <memory>
#include <vector>

namespace mb {

class TEditor;
class TEditorForm;

// Creates the pages, keeps them in order of creation, asks them before the
// program ends and closes them.
class TEditorFactory final : public IEditorFactory {
public:
    bool CanCloseAllEditors() override;
    void CloseAllEditors() override;
    std::shared_ptr<IEditor> CreateBorderlessEditor(QWidget* owner) override;
    std::shared_ptr<IEditor> CreateMdiChildEditor(QMdiArea* owner) override;
    std::shared_ptr<IEditor> CreateTabEditor(QTabWidget* pageControl) override;
    int GetEditorCount() const override;
    std::shared_ptr<IEditor> GetEditorAt(int index) const override;
    void UnregisterEditor(const IEditor* editor) override;

private:
    std::shared_ptr<TEditor> attach(TEditorForm* form);

    std::vector<std::shared_ptr<TEditor>> fEditors;
};

} // namespace mb
