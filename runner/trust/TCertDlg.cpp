#include "runner/trust/TCertDlg.h"

#include "engine/gui/dialogs/DialogOwner.h"
#include "runner/trust/TrustDialogLayout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace mb {

TCertDlg::TCertDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Validate Server Certificate"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QGroupBox* g1 = trustGroup(this, QStringLiteral(" Server Certificate to Validate "));
    lbFingerprint = trustRow(g1, QStringLiteral("Fingerprint (MD5):"), false, TrustValue::Fingerprint).value;
    lbFingerprint2 = trustRow(g1, QStringLiteral("Fingerprint (SHA1):"), false, TrustValue::Fingerprint).value;
    lbAddress = trustRow(g1, QStringLiteral("Host name/addr:")).value;
    lbValid = trustRow(g1, QStringLiteral("Formal validity:"), true).value;
    QGroupBox* g3 = trustGroup(this, QStringLiteral(" Certificate Details "));
    lbIssuer = trustRow(g3, QStringLiteral("Issued by:"), true).value;
    lbFrom = trustRow(g3, QStringLiteral("Valid from:")).value;
    lbTo = trustRow(g3, QStringLiteral("Valid to:")).value;
    const TrustDialogRow selfSigned = trustRow(g3, QStringLiteral("Self signed:"));
    lbSS1 = selfSigned.caption;
    lbSS2 = selfSigned.value;
    lbSS2->setText(QStringLiteral("YES"));
    QGroupBox* g2 = trustGroup(this, QStringLiteral(" Certificate Contents "));
    lbCN = trustRow(g2, QStringLiteral("Common Name (CN):"), true).value;
    lbOrg = trustRow(g2, QStringLiteral("Organization:")).value;
    lbOrgUnit = trustRow(g2, QStringLiteral("Org. Unit:")).value;
    lbLoc = trustRow(g2, QStringLiteral("Location:")).value;
    cbSave = new QCheckBox(
        QStringLiteral(
            "Save this certificate in the trusted-servers storage (trust it upon future connections)"),
        this);
    Button1 = new QPushButton(QStringLiteral("Accept Key"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Refuse Key"), this);
    layOutTrustDialog(this, {{g1}, {g3, g2}}, cbSave, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TCertDlg::fill(const CertQuestion& q) {
    lbFingerprint->setText(q.md5);
    lbFingerprint2->setText(q.sha1);
    lbAddress->setText(q.srvHost + QStringLiteral(" (") + q.srvIP + u')');
    lbValid->setText(formalValidity(q));
    lbIssuer->setText(q.issuerOrg);
    lbFrom->setText(q.validFrom.toString(QStringLiteral("yyyy-MM-dd")));
    lbTo->setText(q.validTo.toString(QStringLiteral("yyyy-MM-dd")));
    lbSS1->setVisible(q.selfSigned);
    lbSS2->setVisible(q.selfSigned);
    lbCN->setText(q.commonName);
    lbOrg->setText(q.org);
    lbOrgUnit->setText(q.orgUnit);
    lbLoc->setText(q.locality + QStringLiteral(" (") + q.state + QStringLiteral(") - ") + q.country);
    fitTrustDialog(this);
}

int TCertDlg::Execute(const CertQuestion& question, bool& keep) {
    TCertDlg dlg;
    dlg.fill(question);
    keepAboveScriptWindows(dlg);
    const int result = dlg.exec();
    keep = dlg.cbSave->isChecked();
    return result;
}

} // namespace mb
