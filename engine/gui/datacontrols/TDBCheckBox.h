#pragma once

#include "engine/gui/datacontrols/DataControl.h"

#include <QString>

class QCheckBox;

namespace mb {

// A check box over a field. A Boolean field is ticked when True; another
// field when its text is one of ValueChecked's, cleared when it is one of
// ValueUnchecked's (each a list split at ";", compared without regard to
// case), and grey otherwise, as for a Null. Ticking writes True, False or
// the first text of the list.
class TDBCheckBox : public DataControl {
public:
    TDBCheckBox();
    QCheckBox& box() const;

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    const QString& valueChecked() const { return ValueChecked; }
    void SetValueChecked(const QString& v);
    const QString& valueUnchecked() const { return ValueUnchecked; }
    void SetValueUnchecked(const QString& v);
    bool Checked() const;

protected:
    void refresh() override;
    void applyReadOnly() override;

private:
    void clicked();
};

} // namespace mb
