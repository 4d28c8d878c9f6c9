#pragma once

#include "runner/trust/TrustPrompter.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mb {

// "Validate Server Certificate": asks whether to accept a TLS server
// certificate and whether to keep it in the trusted-servers storage.
class TCertDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCertDlg(QWidget* parent = nullptr);
    void fill(const CertQuestion& question);

    // Shows the dialog modally; keep receives the check box. QDialog::Accepted for "Accept Key".
    static int Execute(const CertQuestion& question, bool& keep);

    QLabel* lbFingerprint = nullptr;
    QLabel* lbFingerprint2 = nullptr;
    QLabel* lbAddress = nullptr;
    QLabel* lbValid = nullptr;
    QLabel* lbIssuer = nullptr;
    QLabel* lbFrom = nullptr;
    QLabel* lbTo = nullptr;
    QLabel* lbSS1 = nullptr;
    QLabel* lbSS2 = nullptr;
    QLabel* lbCN = nullptr;
    QLabel* lbOrg = nullptr;
    QLabel* lbOrgUnit = nullptr;
    QLabel* lbLoc = nullptr;
    QCheckBox* cbSave = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace mb
