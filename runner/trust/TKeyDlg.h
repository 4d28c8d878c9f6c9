#pragma once

#include "runner/trust/TrustPrompter.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mb {

// "Validate Server Key": asks whether to accept an SSH server key and whether
// to keep it in the trusted-servers key storage.
class TKeyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TKeyDlg(QWidget* parent = nullptr);
    void fill(const KeyQuestion& question);

    // Shows the dialog modally; keep receives the check box. QDialog::Accepted for "Accept Key".
    static int Execute(const KeyQuestion& question, bool& keep);

    QLabel* lbFingerprint = nullptr;
    QLabel* lbFingerprint2 = nullptr;
    QLabel* lbAddress = nullptr;
    QLabel* lbSoftware = nullptr;
    QLabel* lbValid = nullptr;
    // Shown only when a different key is trusted for the server.
    QLabel* lbChanged = nullptr;
    QCheckBox* cbSave = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace mb
