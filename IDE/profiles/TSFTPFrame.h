#pragma once

#include "IDE/profiles/TProfileBaseFrame.h"

namespace mb {

// An SFTP profile: server, port, user, password, private key and compression;
// the speed limits and file-mask case on the second tab.
class TSFTPFrame final : public TProfileBaseFrame {
    Q_OBJECT
public:
    explicit TSFTPFrame(QWidget* parent = nullptr);

    void Load(const QString& path) override;
    void Save() override;

    QLineEdit* edPK;
};

} // namespace mb
