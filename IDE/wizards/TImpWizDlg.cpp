/*
 * A dialog that converts a chosen DOS FTP batch file into a script and previews it before OK. The
 * Import button runs the converter, writes the result to lastImportPath(), reads that file back
 * into the preview and only then enables OK. Any failed or repeated import first disables OK and
 * blanks the preview. Execute runs the dialog modally and hands the written path back on OK. If
 * the dialog is cancelled after a file was written, Execute deletes that file, tracked by
 * fWritten.
 */
#include "IDE/wizards/TImpWizDlg.h"

#include "IDE/core/FileFilters.h"
#include "IDE/core/FtpBatchImport.h"
#include "IDE/core/WizardFiles.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/wizards/ScriptPreview.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace mb {

TImpWizDlg::TImpWizDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TImpWizDlg"));
    setWindowTitle(QStringLiteral("Import a FTP script..."));
    // A fixed dialog frame: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The combo has a single entry; the Import handler converts only when index 0 is current.
    cbLang = new QComboBox(this);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    cbLang->addItem(QStringLiteral("DOS FTP Batch Script"));
    edFilename = new QLineEdit(this);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setToolTip(QStringLiteral("Browse"));
    btnImport = new QPushButton(QStringLiteral("Import now!"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    // With autoDefault off, focusing Import does not take the Enter key away from OK.
    btnImport->setAutoDefault(false);
    // Import stays disabled until the file field holds some non-blank text.
    btnImport->setEnabled(false);
    PEdit = createScriptPreview(this);
    setPreviewLanguage(*PEdit, HighlighterKind::Pascal);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK stays disabled until a conversion succeeds (showConverted(true)).
    btnOK->setEnabled(false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFilename, 1);
    fileRow->addWidget(btnBrowse);
    fileRow->addWidget(btnImport);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Import type:"), cbLang);
    form->addRow(QStringLiteral("File to import:"), fileRow);
    // Cancel closes without a script, as Escape and the window's close button do.
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Preview script:"), this));
    layout->addWidget(PEdit, 1);
    layout->addLayout(bottom);
    setFixedSize(720, 520);

    // Changing the import type empties the file field, which through textChanged disables Import
    // again.
    connect(cbLang, &QComboBox::currentIndexChanged, edFilename, &QLineEdit::clear);
    connect(edFilename, &QLineEdit::textChanged, this,
            [this](const QString& text) { btnImport->setEnabled(!text.trimmed().isEmpty()); });
    connect(btnBrowse, &QToolButton::clicked, this, [this] {
        runGuarded([this] {
            Prompter::FileDialog dialog;
            dialog.caption = QStringLiteral("Open");
            dialog.filter = toDialogFilter(QStringLiteral(
                "Typical extensions (*.txt;*.ftp;*.bat)|*.txt;*.ftp;*.bat|All files (*.*)|*.*"));
            QString chosen;
            // The field changes only when the file dialog reports a choice; cancelling it keeps
            // the previous name.
            if (prompter().getOpenFileName(dialog, &chosen))
                edFilename->setText(chosen);
        });
    });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            // Other combo indices have no converter, so Import does nothing for them.
            if (cbLang->currentIndex() == 0)
                ConvertFtpBatchScript();
        });
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

int TImpWizDlg::Execute(QWidget* parent, QString& tpl) {
    TImpWizDlg dialog(parent);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        tpl = lastImportPath();
    } else {
        tpl.clear();
        // A script nobody takes does not stay behind with a password in it.
        if (dialog.fWritten)
            QFile::remove(lastImportPath());
    }
    return result;
}

// Passing false also blanks the preview, so a disabled OK never sits under an old result.
void TImpWizDlg::showConverted(bool converted) {
    btnOK->setEnabled(converted);
    if (!converted)
        showPreviewText(*PEdit, QString());
}

void TImpWizDlg::ConvertFtpBatchScript() {
    // Resetting first means an EmptyFile or BadPort outcome leaves OK disabled and no stale
    // preview.
    showConverted(false);
    const QString fileName = edFilename->text();
    // The text is split on '\n' only, so any '\r' stays at the end of each line passed to the
    // converter.
    const QStringList lines = readWizardInput(fileName).split(QLatin1Char('\n'));
    // The mb:: qualifier selects the free function; unqualified, the name would find this member.
    const FtpBatchConversion conversion = mb::ConvertFtpBatchScript(lines, fileName);
    switch (conversion.outcome) {
    case FtpBatchConversion::Outcome::EmptyFile:
        prompter().showWarning(conversion.warning);
        // Clearing the field also disables Import until a new name is entered.
        edFilename->clear();
        edFilename->setFocus();
        return;
    // On BadPort the file name is kept, so the same file can be imported again after it is
    // changed.
    case FtpBatchConversion::Outcome::BadPort:
        prompter().showWarning(conversion.warning);
        return;
    case FtpBatchConversion::Outcome::Converted:
        break;
    }
    const QString output = lastImportPath();
    // Lines are joined with '\n' and one more is appended; for example, ["a","b"] is written as
    // "a\nb\n".
    writeWizardOutput(output, conversion.script.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    fWritten = true;
    // The preview shows the file as read back from disk, not the in-memory list.
    showPreviewText(*PEdit, readWizardInput(output));
    showConverted(true);
}

} // namespace mb
