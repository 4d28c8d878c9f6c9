/*
 * Builds the SFTP editing frame on top of the shared one. It adds the key file row and compression
 * to the server tab and case sensitivity to the second tab, and it loads and saves an SFTP profile
 * file.
 */
#include "IDE/profiles/TSFTPFrame.h"

#include "shared/profiles/TSFTPProfile.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace mb {

TSFTPFrame::TSFTPFrame(QWidget* parent) : TProfileBaseFrame(parent) {
    setObjectName(QStringLiteral("TSFTPFrame"));
    setTabCaptions(QStringLiteral("SFTP Server"));
    sePort->setValue(22);
    edPK = addFileRow(QStringLiteral("Private Key:"), "edPK", "btnPK");
    serverForm->addRow(cbZlib);
    additionalForm->addRow(cbCaseSens);
    // The default port of 22 and the new file row fired change signals; clearing the state here
    // undoes the modified mark they set.
    markUnmodified();
}

void TSFTPFrame::Load(const QString& path) {
    fFilename = path;
    TSFTPProfile p;
    p.LoadFromFile(path);
    loadCommon(p);
    edPK->setText(p.PublicKey);
    markUnmodified();
}

void TSFTPFrame::Save() {
    // Settings the frame does not show keep a new record's values.
    TSFTPProfile p;
    saveCommon(p);
    p.PublicKey = edPK->text();
    p.SaveToFile(fFilename);
}

} // namespace mb
