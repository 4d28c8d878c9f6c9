#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace mb {

// The trust dialogs' fixed layout: rows 19 pixels apart from 24 below a
// group's top, captions at 16 and values at 120 pixels from its left edge.
struct TrustDialogRow {
    QLabel* caption;
    QLabel* value;
};

QGroupBox* trustGroup(QWidget* parent, const QString& title, int x, int y, int w, int h);
// Row index from 0; the value starts as "n/a".
TrustDialogRow trustRow(QGroupBox* group, int index, const QString& caption, bool boldValue = false);

} // namespace mb
