#include "runner/trust/TKeyDlg.h"

#include "engine/gui/dialogs/DialogOwner.h"
#include "runner/trust/TrustDialogLayout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mb {

TKeyDlg::TKeyDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Validate Server Key"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QGroupBox* g = trustGroup(this, QStringLiteral(" Server Key to Validate "));
    lbFingerprint = trustRow(g, QStringLiteral("Fingerprint (MD5):"), false, TrustValue::Fingerprint).value;
    lbFingerprint2 = trustRow(g, QStringLiteral("Fingerprint (SHA1):"), false, TrustValue::Fingerprint).value;
    lbAddress = trustRow(g, QStringLiteral("Server address:")).value;
    lbSoftware = trustRow(g, QStringLiteral("Server software:")).value;
    lbValid = trustRow(g, QStringLiteral("Formal validity:"), true).value;
    cbSave = new QCheckBox(
        QStringLiteral("Save this key in the trusted-servers key storage (trust it upon future connections)"),
        this);
    Button1 = new QPushButton(QStringLiteral("Accept Key"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Refuse Key"), this);
    layOutTrustDialog(this, {{g}}, cbSave, Button1, Button2);
    // Between the key and the choices; shown only when a different key is trusted for the server.
    lbChanged = new QLabel(this);
    lbChanged->setTextFormat(Qt::PlainText);
    lbChanged->setWordWrap(true);
    lbChanged->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lbChanged->setStyleSheet(QStringLiteral("color: #ff0000;"));
    lbChanged->hide();
    auto* rows = static_cast<QVBoxLayout*>(layout());
    rows->insertWidget(rows->indexOf(cbSave), lbChanged);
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
    if (!q.trusted.empty()) {
        QString text = changedKeyWarning();
        for (const KeyFingerprints& k : q.trusted)
            text += QStringLiteral("\nTrusted key (MD5): %1\nTrusted key (SHA1): %2").arg(k.md5, k.sha1);
        lbChanged->setText(text);
        lbChanged->show();
    }
    fitTrustDialog(this);
}

int TKeyDlg::Execute(const KeyQuestion& question, bool& keep) {
    TKeyDlg dlg;
    dlg.fill(question);
    keepAboveScriptWindows(dlg);
    const int result = dlg.exec();
    keep = dlg.cbSave->isChecked();
    return result;
}

} // namespace mb
