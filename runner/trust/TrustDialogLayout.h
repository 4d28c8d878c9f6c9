#pragma once

#include <QList>
#include <QString>

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace mb {

// The trust dialogs' layout: groups of caption and value rows, the check box
// and the two buttons, laid out so that the dialog takes the size its texts
// need. Values come from the server: they are shown as plain text that can be
// selected and copied, long ones wrap, and fingerprints are in a fixed-pitch font.
struct TrustDialogRow {
    QLabel* caption;
    QLabel* value;
};

enum class TrustValue { Text, Fingerprint };

QGroupBox* trustGroup(QWidget* parent, const QString& title);
// The group's next row; the value starts as "n/a".
TrustDialogRow trustRow(QGroupBox* group, const QString& caption, bool boldValue = false,
                        TrustValue kind = TrustValue::Text);
// The groups row by row (the groups of one row side by side), then the check
// box, then the buttons centred.
void layOutTrustDialog(QDialog* dialog, const QList<QList<QGroupBox*>>& groupRows, QCheckBox* save,
                       QPushButton* accept, QPushButton* refuse);
// Sizes the filled dialog to its texts: as wide as they ask (within the
// screen), and as high as the wrapped ones need at that width.
void fitTrustDialog(QDialog* dialog);

} // namespace mb
