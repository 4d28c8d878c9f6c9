#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace mb {

// Asks for a new profile's server type and name.
class TNewProfDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TNewProfDlg(QWidget* parent = nullptr);

    // Shows the dialog; on OK type is 0 for SFTP and 1 for FTP, name the typed name.
    static int Execute(QWidget* parent, int& type, QString& name);

    QComboBox* ComboBox1;
    QLineEdit* Edit1;

    // OK closes only with a name.
    void accept() override;
};

} // namespace mb
