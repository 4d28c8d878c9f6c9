/*
 * Edits an FTP(S) profile on the shared profile frame: the constructor adds certificate,
 * channel-security and passive-mode controls to the server form, Load fills them and the common
 * fields from a profile file, and Save writes all of them back to the file last loaded.
 */
#include "IDE/profiles/TFTPSFrame.h"

#include "IDE/core/ProfileStore.h"
#include "shared/profiles/TFTPSProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace mb {

TFTPSFrame::TFTPSFrame(QWidget* parent) : TProfileBaseFrame(parent) {
    setObjectName(QStringLiteral("TFTPSFrame"));
    setTabCaptions(QStringLiteral("FTP(S) Server"));
    // The usual FTP port, shown until Load brings the profile's own.
    sePort->setValue(21);
    edCert = addFileRow(QStringLiteral("Certificate:"), "edCert", "btnCert");
    cbSec = new QComboBox(serverForm->parentWidget());
    cbSec->setObjectName(QStringLiteral("cbSec"));
    // The item order is the index that channelSecurityItem and applyChannelSecurity map to and
    // from.
    cbSec->addItems({QStringLiteral("Plain FTP: No Encryption"), QStringLiteral("FTPS: Explicit SSL/TLS"),
                     QStringLiteral("FTPS: Implicit SSL/TLS")});
    serverForm->addRow(QStringLiteral("Channel Security:"), cbSec);
    watch(cbSec);
    cbPasv = addCheckBox(serverForm, QStringLiteral("Passive Mode (can be useful when behind a firewall)"),
                         "cbPasv");
    additionalForm->addRow(cbZlib);
    additionalForm->addRow(cbCaseSens);
    // Construction ends unmodified, as Load does, so the defaults set above do not count as edits.
    markUnmodified();
}

void TFTPSFrame::Load(const QString& path) {
    fFilename = path;
    TFTPSProfile p;
    p.LoadFromFile(path);
    loadCommon(p);
    edCert->setText(p.Certificate);
    cbSec->setCurrentIndex(channelSecurityItem(p));
    cbPasv->setChecked(p.PassiveMode);
    markUnmodified();
}

void TFTPSFrame::Save() {
    TFTPSProfile p;
    saveCommon(p);
    p.Certificate = edCert->text();
    p.PassiveMode = cbPasv->isChecked();
    applyChannelSecurity(p, cbSec->currentIndex());
    // The file named by fFilename, which Load sets and the profile manager updates on rename.
    p.SaveToFile(fFilename);
}

} // namespace mb
