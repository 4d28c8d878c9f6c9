/*
 * A dialog that lists the installed script templates for a chosen language, previews the selected
 * one and returns its full path. Changing the language reloads fFound from the templates folder
 * and refills the list with one row per path, in the same order. This keeps each row index equal
 * to its index in fFound. Selecting a row previews that file and enables Create Now!. The first
 * language's list is loaded when the dialog is first shown, not in the constructor.
 */
#include "IDE/wizards/TNewWizDlg.h"

#include "IDE/core/WizardFiles.h"
#include "IDE/prompts/Prompter.h"
#include "IDE/wizards/ScriptPreview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace mb {

namespace {

// The display name, the file pattern searched for and the preview highlighter of one script
// language.
struct Language {
    const char* name;
    const char* pattern;
    HighlighterKind highlighter;
};

// The order of this table is the combo order; cbLangChange indexes it by the combo's current
// index.
constexpr Language kLanguages[] = {
    {"PascalScript", "*.qlavpas", HighlighterKind::Pascal},
    {"JavaScript", "*.qlavjs", HighlighterKind::JavaScript},
    {"C++Script", "*.qlavcpp", HighlighterKind::Cpp},
    {"BasicScript", "*.qlavbas", HighlighterKind::VBScript},
};

} // namespace

TNewWizDlg::TNewWizDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TNewWizDlg"));
    setWindowTitle(QStringLiteral("Create a new Script from Template..."));
    // A fixed dialog frame: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cbLang = new QComboBox(this);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    for (const Language& language : kLanguages)
        cbLang->addItem(QString::fromLatin1(language.name));
    lbTpl = new QListWidget(this);
    lbTpl->setObjectName(QStringLiteral("lbTpl"));
    PEdit = createScriptPreview(this);
    Button1 = new QPushButton(QStringLiteral("Create Now!"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // Stays disabled until a row with a template path is selected.
    Button1->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Select Language:"), this));
    left->addWidget(cbLang);
    left->addWidget(new QLabel(QStringLiteral("Choose template:"), this));
    left->addWidget(lbTpl, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Preview script:"), this));
    right->addWidget(PEdit, 1);
    auto* top = new QHBoxLayout;
    // The template list and the preview share the width in the ratio 2:5.
    top->addLayout(left, 2);
    top->addLayout(right, 5);
    // Cancel closes without a script, as Escape and the window's close button do.
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    setFixedSize(760, 480);

    // The combo was filled before this connection existed, so the index change from its first
    // addItem never reached cbLangChange; showEvent loads that first list instead.
    connect(cbLang, &QComboBox::currentIndexChanged, this,
            [this] { runGuarded([this] { cbLangChange(); }); });
    // When the list is cleared the row becomes -1, which lbTplClick ignores.
    connect(lbTpl, &QListWidget::currentRowChanged, this,
            [this](int row) { runGuarded([this, row] { lbTplClick(row); }); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

int TNewWizDlg::Execute(QWidget* parent, QString& tpl) {
    TNewWizDlg dialog(parent);
    const int result = dialog.exec();
    // tpl is assigned whatever the result, so callers must also check the returned code.
    tpl = dialog.selectedTemplate();
    return result;
}

void TNewWizDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // fShown keeps later show events from reloading the list and losing the current selection.
    if (fShown)
        return;
    fShown = true;
    runGuarded([this] { cbLangChange(); });
}

QString TNewWizDlg::selectedTemplate() const {
    // QStringList::value returns an empty string for -1 or any other out-of-range row.
    return fFound.value(lbTpl->currentRow());
}

void TNewWizDlg::cbLangChange() {
    const int item = cbLang->currentIndex();
    // Guards against -1 from an empty combo and against indices past the table.
    if (item < 0 || item >= static_cast<int>(std::size(kLanguages)))
        return;
    const Language& language = kLanguages[item];
    setPreviewLanguage(*PEdit, language.highlighter);
    // fFound is replaced before the list is cleared, so any row change signalled during the refill
    // looks up the new paths.
    fFound = findTemplates(templatesFolder(QCoreApplication::applicationDirPath()),
                           QString::fromLatin1(language.pattern));
    lbTpl->clear();
    for (const QString& path : fFound)
        lbTpl->addItem(QFileInfo(path).fileName());
    // The preview and the button follow the choice, which the new list does not have yet.
    showPreviewText(*PEdit, QString());
    Button1->setEnabled(false);
}

void TNewWizDlg::lbTplClick(int row) {
    const QString path = fFound.value(row);
    // An empty path means no row or an out-of-range row; the preview and button stay as they are.
    if (path.isEmpty())
        return;
    showPreviewText(*PEdit, readWizardInput(path));
    Button1->setEnabled(true);
}

} // namespace mb
