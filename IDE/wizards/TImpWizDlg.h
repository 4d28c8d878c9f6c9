#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QsciScintilla;

namespace mb {

// The import wizard: converts a DOS FTP batch script into a script for the
// FTP(S) client and previews it.
class TImpWizDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TImpWizDlg(QWidget* parent = nullptr);

    // Shows the wizard; on OK tpl receives the converted script's path.
    static int Execute(QWidget* parent, QString& tpl);

    // Converts the file the field names into LastImport.qlavpas and shows it.
    void ConvertFtpBatchScript();

    QComboBox* cbLang;
    QLineEdit* edFilename;
    QToolButton* btnBrowse;
    QPushButton* btnImport;
    QsciScintilla* PEdit;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void showConverted(bool converted);

    bool fWritten = false;
};

} // namespace mb
