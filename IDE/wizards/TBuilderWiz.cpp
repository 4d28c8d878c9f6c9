/*
 * Gathers server and stress-test details over two wizard pages and, on Finish, writes a test case
 * built from templates to lastTestCasePath. The server type decides which key and passive-mode
 * fields are enabled, and changing it resets the port. accept builds the file and, when that
 * fails, keeps the wizard open with a warning. Execute runs the wizard modally and hands back the
 * written path, or an empty one when the wizard is cancelled.
 */
#include "IDE/wizards/TBuilderWiz.h"

#include "IDE/core/FileFilters.h"
#include "IDE/core/WizardFiles.h"
#include "IDE/prompts/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QWizardPage>

#include <limits>
#include <stdexcept>

namespace mb {

namespace {

QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    // Ten digits wide, the length of the largest int, which is where the counts and sizes end.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    return box;
}

QLineEdit* edit(QWidget* parent, const char* name, bool masked = false) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(QString::fromLatin1(name));
    if (masked)
        line->setEchoMode(QLineEdit::Password);
    return line;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

// The template's text; a missing or unreadable one is reported by name.
QString readTemplate(const QString& folder, const QString& name) {
    const QString path = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    // An empty folder counts as missing, even when the name alone would find a file.
    if (folder.isEmpty() || !QFileInfo(path).isFile())
        throw std::runtime_error(QStringLiteral("The template \"%1\" is missing; no test case was written.")
                                     .arg(path)
                                     .toStdString());
    try {
        return readWizardInput(path);
    } catch (const std::exception& e) {
        // The read error's own message follows the path, so both show in the warning.
        throw std::runtime_error(
            QStringLiteral("The template \"%1\" cannot be read; no test case was written. %2")
                .arg(path, QString::fromUtf8(e.what()))
                .toStdString());
    }
}

} // namespace

TBuilderWiz::TBuilderWiz(QWidget* parent) : QWizard(parent) {
    setObjectName(QStringLiteral("TBuilderWiz"));
    setWindowTitle(QStringLiteral("Test-case Builder"));
    // A fixed dialog frame: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWizardStyle(QWizard::ModernStyle);
    // Removes only the help button.
    setOptions(options() & ~QWizard::HaveHelpButton);

    auto* server = new QWizardPage(this);
    server->setObjectName(QStringLiteral("pgServer"));
    server->setTitle(QStringLiteral("Server Information"));
    server->setSubTitle(
        QStringLiteral("Please provide some basic information on the server you want to test..."));
    // The item order is the serverType index: settings() and updateFields compare it with
    // TestCaseSettings constants, so the items must stay in this order.
    cbSrvType = list(server, "cbSrvType",
                     {QStringLiteral("FTP (not encrypted)"), QStringLiteral("Implicit FTPS (SSL)"),
                      QStringLiteral("Explicit FTPS (SSL)"), QStringLiteral("SFTP (over SSH)")});
    edSrvAddr = edit(server, "edSrvAddr");
    // Starts at 21, the standard FTP port, which matches the first item; later type changes take
    // defaultTestCasePort.
    seSrvPort = spin(server, "seSrvPort", 1, 65535, 21);
    seSrvPort->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edUsername = edit(server, "edUsername");
    edPassword = edit(server, "edPassword", true);
    edPKFile = edit(server, "edPKFile");
    btnPKFile = new QToolButton(server);
    btnPKFile->setObjectName(QStringLiteral("btnPKFile"));
    btnPKFile->setText(QStringLiteral("..."));
    btnPKFile->setToolTip(QStringLiteral("Browse"));
    edPKPass = edit(server, "edPKPass", true);
    cbPasv = new QCheckBox(QStringLiteral("Passive Mode"), server);
    cbPasv->setObjectName(QStringLiteral("cbPasv"));
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(edPKFile, 1);
    keyRow->addWidget(btnPKFile);
    auto* serverForm = new QFormLayout(server);
    serverForm->addRow(QStringLiteral("Server type:"), cbSrvType);
    serverForm->addRow(QStringLiteral("Server address:"), edSrvAddr);
    serverForm->addRow(QStringLiteral("Server port:"), seSrvPort);
    serverForm->addRow(QStringLiteral("Username:"), edUsername);
    serverForm->addRow(QStringLiteral("Password:"), edPassword);
    serverForm->addRow(QStringLiteral("Public-key file:"), keyRow);
    serverForm->addRow(QStringLiteral("PK password:"), edPKPass);
    serverForm->addRow(cbPasv);

    auto* details = new QWizardPage(this);
    details->setObjectName(QStringLiteral("pgDetails"));
    details->setTitle(QStringLiteral("Test Details"));
    details->setSubTitle(QStringLiteral("Configure the details of your stress-test..."));
    cbOp = list(details, "cbOp",
                {QStringLiteral("Both upload and download"), QStringLiteral("Upload only"),
                 QStringLiteral("Download only")});
    const int most = std::numeric_limits<int>::max();
    seIter = spin(details, "seIter", 1, most, 100);
    // seMin stops one below the top and seMax starts at 2, so a maximum above any minimum always
    // exists.
    seMin = spin(details, "seMin", 1, most - 1, 1);
    seMax = spin(details, "seMax", 2, most, 10000);
    cbConn = list(details, "cbConn",
                  {QStringLiteral("Disconnect and reconnect after every iteration"),
                   QStringLiteral("Use the same connection throughout the entire test")});
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(seMin);
    sizes->addSpacing(12);
    sizes->addWidget(new QLabel(QStringLiteral("- Max:"), details));
    sizes->addWidget(seMax);
    sizes->addWidget(new QLabel(QStringLiteral("(KB)"), details));
    sizes->addStretch();
    auto* iterations = new QHBoxLayout;
    iterations->addWidget(seIter);
    iterations->addStretch();
    auto* detailsForm = new QFormLayout(details);
    detailsForm->addRow(QStringLiteral("Operation(s):"), cbOp);
    detailsForm->addRow(QStringLiteral("Iterations:"), iterations);
    detailsForm->addRow(QStringLiteral("File size   - Min:"), sizes);
    detailsForm->addRow(QStringLiteral("Connection:"), cbConn);

    addPage(server);
    addPage(details);
    // Run once before the signals are connected, so the first state matches item 0 without waiting
    // for a signal.
    updateFields();

    connect(cbSrvType, &QComboBox::currentIndexChanged, this, [this] { cbSrvTypeChange(); });
    connect(cbOp, &QComboBox::currentIndexChanged, this, [this] { updateFields(); });
    connect(cbConn, &QComboBox::currentIndexChanged, this, [this] { updateFields(); });
    // Keeps the maximum above the minimum: a minimum of 500 raises seMax's lowest value to 501,
    // and a smaller maximum is raised along with it.
    connect(seMin, &QSpinBox::valueChanged, this, [this](int minimum) { seMax->setMinimum(minimum + 1); });
    connect(btnPKFile, &QToolButton::clicked, this, [this] {
        runGuarded([this] {
            Prompter::FileDialog dialog;
            dialog.caption = QStringLiteral("Open");
            // The filter is written in pipe-separated form and converted by toDialogFilter.
            dialog.filter = toDialogFilter(
                QStringLiteral("Public-key Files (*.ppk;*.pub;*.rsa)|*.ppk;*.pub;*.rsa|All Files (*.*)|*.*"));
            dialog.defaultSuffix = QStringLiteral(".ppk");
            QString chosen;
            if (prompter().getOpenFileName(dialog, &chosen))
                edPKFile->setText(chosen);
        });
    });
}

int TBuilderWiz::Execute(QWidget* parent, QString& tpl) {
    TBuilderWiz wizard(parent);
    const int result = wizard.exec();
    // When accepted, this hands back the path that buildTestCase wrote; any other result gives an
    // empty string, which ExecuteWizard treats as cancelled.
    tpl = result == QDialog::Accepted ? lastTestCasePath() : QString();
    return result;
}

void TBuilderWiz::updateFields() {
    // The key file and key password apply only to SFTP, and passive mode only to the other types.
    const bool sftp = cbSrvType->currentIndex() == TestCaseSettings::sftp;
    edPKFile->setEnabled(sftp);
    btnPKFile->setEnabled(sftp);
    edPKPass->setEnabled(sftp);
    cbPasv->setEnabled(!sftp);
}

void TBuilderWiz::cbSrvTypeChange() {
    updateFields();
    // Any port typed before is replaced by the new type's default.
    seSrvPort->setValue(defaultTestCasePort(cbSrvType->currentIndex()));
}

// Combo indices are copied as they are; the spin values are already held within their ranges.
TestCaseSettings TBuilderWiz::settings() const {
    TestCaseSettings s;
    s.serverType = cbSrvType->currentIndex();
    s.serverAddr = edSrvAddr->text();
    s.serverPort = seSrvPort->value();
    s.username = edUsername->text();
    s.password = edPassword->text();
    s.keyFile = edPKFile->text();
    s.keyPassword = edPKPass->text();
    s.passive = cbPasv->isChecked();
    s.operation = cbOp->currentIndex();
    s.iterations = seIter->value();
    s.minSize = seMin->value();
    s.maxSize = seMax->value();
    s.connection = cbConn->currentIndex();
    return s;
}

void TBuilderWiz::buildTestCase() {
    const TestCaseSettings s = settings();
    const QString folder = templatesFolder(QCoreApplication::applicationDirPath());
    // All templates are read before anything is written, so a missing fragment leaves the last
    // test case file as it was.
    const QString main = readTemplate(folder, testCaseTemplateName(s.serverType, s.connection));
    // Download only needs no upload fragment and upload only needs no download fragment; the first
    // operation reads both.
    const QString up = s.operation == TestCaseSettings::downloadOnly
                           ? QString()
                           : readTemplate(folder, uploadFragmentName());
    const QString down = s.operation == TestCaseSettings::uploadOnly
                             ? QString()
                             : readTemplate(folder, downloadFragmentName());
    // Tells fillTestCaseTemplate whether the key file is there; an empty name counts as absent.
    const bool keyExists = !s.keyFile.isEmpty() && QFileInfo(s.keyFile).isFile();
    writeWizardOutput(lastTestCasePath(), fillTestCaseTemplate(main, up, down, s, keyExists));
}

void TBuilderWiz::accept() {
    try {
        // Any std::exception from reading the templates or writing the output turns into a
        // warning.
        buildTestCase();
    } catch (const std::exception& e) {
        prompter().showWarning(QString::fromUtf8(e.what()));
        // The wizard stays open with its data kept, so the user can correct it or cancel.
        return;
    }
    // Reached only once the file has been written.
    QWizard::accept();
}

} // namespace mb
