/*
 * Asks for a new profile's server type and name in a fixed-size modal dialog. Execute builds it on
 * the stack and copies both values out only when it was accepted, leaving the caller's variables
 * untouched on Cancel.
 */
#include "IDE/profiles/TNewProfDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mb {

TNewProfDlg::TNewProfDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TNewProfDlg"));
    setWindowTitle(QStringLiteral("New Server Profile"));
    // A fixed dialog frame: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Index 0 is SFTP and 1 is FTP; the profile manager tests type == 0 for SFTP.
    ComboBox1->addItems({QStringLiteral("SFTP"), QStringLiteral("FTP")});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Room for about 32 average characters of the dialog's font.
    Edit1->setMinimumWidth(Edit1->fontMetrics().averageCharWidth() * 32);
    form->addRow(QStringLiteral("Server type:"), ComboBox1);
    form->addRow(QStringLiteral("Profile name:"), Edit1);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TNewProfDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TNewProfDlg::reject);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setFocus();
}

// With an empty name the OK press is ignored and the dialog stays open; any other text, even
// spaces only, closes it.
void TNewProfDlg::accept() {
    if (Edit1->text().isEmpty())
        return;
    QDialog::accept();
}

int TNewProfDlg::Execute(QWidget* parent, int& type, QString& name) {
    TNewProfDlg dialog(parent);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        type = dialog.ComboBox1->currentIndex();
        name = dialog.Edit1->text();
    }
    return result;
}

} // namespace mb
