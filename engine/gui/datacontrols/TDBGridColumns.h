#pragma once

#include "engine/modules/core/TCollection.h"

namespace mb {

class TColumn;
class TDBGrid;

// The columns of a grid (or a list of columns alone). Until the script adds
// one or rebuilds them, a grid's columns follow its data set: one per
// visible field. Adding the first column of one's own drops those.
class TDBGridColumns : public TCollection {
public:
    TDBGridColumns() = default;
    explicit TDBGridColumns(TDBGrid& grid) : grid_(&grid) {}
    ~TDBGridColumns() override;

    TDBGrid* Grid() const { return grid_; }
    TColumn& Add();
    TColumn& column(int index) const;
    // One column per field of the grid's data set; none without one.
    void RebuildColumns();
    // Titles and widths from the fields.
    void RestoreDefaults();

    // Whether the columns are the script's own, or follow the data set.
    bool customized() const { return customized_; }
    // The grid's data set changed its fields: columns that follow it follow.
    void fieldsChanged();

protected:
    void itemsChanged() override;

private:
    void addFor(const QString& fieldName);

    TDBGrid* grid_ = nullptr;
    bool customized_ = false;
    bool building_ = false;
};

} // namespace mb
