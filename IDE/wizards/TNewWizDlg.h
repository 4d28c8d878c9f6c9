#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPushButton;
class QsciScintilla;

namespace mb {

// The template wizard: a language, its installed templates and a preview of
// the chosen one.
class TNewWizDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TNewWizDlg(QWidget* parent = nullptr);

    // Shows the wizard; tpl receives the chosen template's full path, or
    // nothing when none is chosen.
    static int Execute(QWidget* parent, QString& tpl);

    // The chosen template's full path; empty when none is.
    QString selectedTemplate() const;

    QComboBox* cbLang;
    QListWidget* lbTpl;
    QsciScintilla* PEdit;
    QPushButton* Button1;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lists the templates of the chosen language.
    void cbLangChange();
    void lbTplClick(int row);

    QStringList fFound;
    bool fShown = false;
};

} // namespace mb
