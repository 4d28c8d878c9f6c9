#include "runner/trust/TKeyDlg.h"

#include "runner/trust/TrustDialogLayout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace mb {

TKeyDlg::TKeyDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Validate Server Key"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(441, 193);
    QGroupBox* g = trustGroup(this, QStringLiteral(" Server Key to Validate "), 8, 8, 417, 121);
    lbFingerprint = trustRow(g, 0, QStringLiteral("Fingerprint (MD5):")).value;
    lbFingerprint2 = trustRow(g, 1, QStringLiteral("Fingerprint (SHA1):")).value;
    lbAddress = trustRow(g, 2, QStringLiteral("Server address:")).value;
    lbSoftware = trustRow(g, 3, QStringLiteral("Server software:")).value;
    lbValid = trustRow(g, 4, QStringLiteral("Formal validity:"), true).value;
    cbSave = new QCheckBox(
        QStringLiteral("Save this key in the trusted-servers key storage (trust it upon future connections)"),
        this);
    cbSave->move(8, 135);
    cbSave->adjustSize();
    Button1 = new QPushButton(QStringLiteral("Accept Key"), this);
    Button1->setGeometry(129, 158, 86, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Refuse Key"), this);
    Button2->setGeometry(221, 158, 85, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TKeyDlg::fill(const KeyQuestion& q) {
    lbFingerprint->setText(q.md5);
    lbFingerprint2->setText(q.sha1);
    lbAddress->setText(q.srvIP);
    lbSoftware->setText(q.srvName);
    if (q.valid) {
        lbValid->setText(QStringLiteral("VALID"));
    } else {
        lbValid->setText(QStringLiteral("INVALID"));
        lbValid->setStyleSheet(QStringLiteral("color: #ff0000;"));
    }
}

int TKeyDlg::Execute(const KeyQuestion& question, bool& keep) {
    TKeyDlg dlg;
    dlg.fill(question);
    const int result = dlg.exec();
    keep = dlg.cbSave->isChecked();
    return result;
}

} // namespace mb
