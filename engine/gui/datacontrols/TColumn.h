#pragma once

#include "engine/gui/datacontrols/TColumnTitle.h"
#include "engine/modules/core/TCollectionItem.h"

#include <QString>

#include <memory>

namespace mb {

class TDBGrid;
class TField;

// One column of a grid: the field it shows (by name), its title, width,
// whether it shows, whether its cells may be edited, and the style of its
// cell button. Width and title follow the field until they are set.
class TColumn : public TCollectionItem {
public:
    enum ButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
    static constexpr int kDefaultWidth = 64;

    TColumn();
    ~TColumn() override;

    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    TColumnTitle& Title() const { return *title_; }
    int Width() const;
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    int buttonStyle() const { return buttonStyle_; }
    void SetButtonStyle(int style);

    // Titles and widths from the field again.
    void RestoreDefaults();
    void Assign(TPersistent* source) override;

    // The grid of the collection the column is in, or nullptr.
    TDBGrid* grid() const;
    // The field in the grid's data set, or nullptr.
    TField* field() const;
    // Tells the grid.
    void changed();

private:
    QString fieldName_;
    std::unique_ptr<TColumnTitle> title_;
    int width_ = kDefaultWidth;
    bool widthSet_ = false;
    bool visible_ = true;
    bool readOnly_ = false;
    int buttonStyle_ = cbsAuto;
};

} // namespace mb
