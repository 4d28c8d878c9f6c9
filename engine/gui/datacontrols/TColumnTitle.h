#pragma once

#include "engine/modules/core/TPersistent.h"

#include <QString>

namespace mb {

class TColumn;

// The heading of a grid column: its field's display name until a caption is
// set (RestoreDefaults takes the caption back).
class TColumnTitle : public TPersistent {
public:
    TColumnTitle() = default;
    explicit TColumnTitle(TColumn& column) : column_(&column) {}

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool captionSet() const { return captionSet_; }
    void restoreDefaults();

    void Assign(TPersistent* source) override;

private:
    TColumn* column_ = nullptr;
    QString caption_;
    bool captionSet_ = false;
};

} // namespace mb
