#pragma once

#include "IDE/profiles/TProfileBaseFrame.h"

namespace mb {

// An FTP(S) profile: server, port, user, password, client certificate,
// channel security and passive mode; speed limits, compression and file-mask
// case on the second tab.
class TFTPSFrame final : public TProfileBaseFrame {
    Q_OBJECT
public:
    explicit TFTPSFrame(QWidget* parent = nullptr);

    void Load(const QString& path) override;
    void Save() override;

    QLineEdit* edCert;
    QComboBox* cbSec;
    QCheckBox* cbPasv;
};

} // namespace mb
