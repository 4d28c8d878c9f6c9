/*
 * Builds the widgets every profile kind shares and tracks whether they hold unsaved edits. The
 * constructor lays out the path header, the two tabs and the Save button, and connects each shared
 * control through watch, so that any change calls markModified; it then ends unmodified.
 * Subclasses add their own rows with addFileRow and addCheckBox, which watch their controls too,
 * and they decide where the two check boxes go. Load implementations copy a record into the
 * controls with loadCommon and must then call markUnmodified, because each setter fires a change
 * signal. Save implementations read the controls back with saveCommon. markModified and
 * markUnmodified set IsModified and the Save button's visibility together.
 */
#include "IDE/profiles/TProfileBaseFrame.h"

#include "IDE/core/ProfileStore.h"
#include "IDE/prompts/Prompter.h"
#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/TFTPSProfile.h"
#include "shared/profiles/TSFTPProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace mb {

namespace {

// A spin field that holds any value a profile can store, so that showing
// and saving a profile never changes a number in it.
QSpinBox* profileSpin(QWidget* parent, const char* objectName, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(objectName));
    // QSpinBox defaults to the range 0 to 99, so a stored port or limit of 70000 would be clamped
    // to 99 and written back that way on the next save. The full qint32 range keeps every int the
    // record holds.
    spin->setRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    spin->setValue(value);
    // Wide enough for ten digits, the most a positive qint32 has.
    spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return spin;
}

QLineEdit* lineEdit(QWidget* parent, const char* objectName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

// A spin field followed by a note.
QWidget* withNote(QSpinBox* spin, const QString& note) {
    // The row takes the spin's current parent, and the spin then moves into the row, so the form
    // sees one field.
    auto* row = new QWidget(spin->parentWidget());
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the spin aligned with the form's other fields.
    layout->setContentsMargins(0, 0, 0, 0);
    spin->setParent(row);
    layout->addWidget(spin);
    layout->addWidget(new QLabel(note, row));
    layout->addStretch();
    return row;
}

} // namespace

TProfileBaseFrame::TProfileBaseFrame(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hpProfilename = new QLabel(QStringLiteral("Profilename"), this);
    hpProfilename->setObjectName(QStringLiteral("hpProfilename"));
    hpProfilename->setFrameShape(QFrame::StyledPanel);
    hpProfilename->setMargin(4);
    hpProfilename->setTextFormat(Qt::PlainText);
    hpProfilename->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut off rather than widening the dialog.
    hpProfilename->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(hpProfilename);

    tabs = new QTabWidget(this);
    auto* server = new QWidget(tabs);
    serverForm = new QFormLayout(server);
    auto* additional = new QWidget(tabs);
    additionalForm = new QFormLayout(additional);
    // The server tab's caption stays empty until a subclass calls setTabCaptions.
    tabs->addTab(server, QString());
    tabs->addTab(additional, QStringLiteral("Additional Settings"));
    layout->addWidget(tabs, 1);

    edHost = lineEdit(server, "edHost");
    sePort = profileSpin(server, "sePort", 0);
    edUser = lineEdit(server, "edUser");
    edPass = lineEdit(server, "edPass");
    edPass->setEchoMode(QLineEdit::Password);
    serverForm->addRow(QStringLiteral("Host Name/IP Addr:"), edHost);
    serverForm->addRow(QStringLiteral("Port:"), sePort);
    serverForm->addRow(QStringLiteral("Username:"), edUser);
    serverForm->addRow(QStringLiteral("Password:"), edPass);

    seUp = profileSpin(additional, "seUp", 0);
    seDown = profileSpin(additional, "seDown", 0);
    additionalForm->addRow(QStringLiteral("Upload speed limit (KB/s):"),
                           withNote(seUp, QStringLiteral("(0 = unlimited)")));
    additionalForm->addRow(QStringLiteral("Download speed limit (KB/s):"),
                           withNote(seDown, QStringLiteral("(0 = unlimited)")));
    // The two check boxes are parented to the frame but placed in no form here; each kind adds
    // them with addRow, which moves them into that tab.
    cbZlib = new QCheckBox(QStringLiteral("Use compression (if supported by the server)"), this);
    cbZlib->setObjectName(QStringLiteral("cbZlib"));
    cbCaseSens =
        new QCheckBox(QStringLiteral("Use case sensitive file-mask matching (default = false)"), this);
    cbCaseSens->setObjectName(QStringLiteral("cbCaseSens"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnSave = new QPushButton(QStringLiteral("Save Profile"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Keeps the button from becoming the surrounding dialog's default when it has focus.
    btnSave->setAutoDefault(false);
    // Hidden, it keeps its room: the tabs do not jump when it shows.
    QSizePolicy keep = btnSave->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    btnSave->setSizePolicy(keep);
    bottom->addWidget(btnSave);
    layout->addLayout(bottom);
    // An exception from Save is shown in a message box. It also skips markUnmodified in
    // btnSaveClick, so the button stays visible and the edits still count as unsaved.
    connect(btnSave, &QPushButton::clicked, this, [this] { runGuarded([this] { btnSaveClick(); }); });

    for (QLineEdit* edit : {edHost, edUser, edPass})
        watch(edit);
    for (QSpinBox* spin : {sePort, seUp, seDown})
        watch(spin);
    for (QCheckBox* box : {cbZlib, cbCaseSens})
        watch(box);
    // The initial setValue and setText calls ran before watch, but this also fixes the starting
    // state explicitly.
    markUnmodified();
}

void TProfileBaseFrame::setTabCaptions(const QString& serverTab) {
    tabs->setTabText(0, serverTab);
}

QLineEdit* TProfileBaseFrame::addFileRow(const QString& label, const char* objectName,
                                         const char* browseName) {
    // The row belongs to the server tab's widget, the parent of serverForm.
    auto* row = new QWidget(serverForm->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLineEdit* edit = lineEdit(row, objectName);
    auto* browse = new QToolButton(row);
    browse->setObjectName(QString::fromLatin1(browseName));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Browse"));
    layout->addWidget(edit);
    layout->addWidget(browse);
    serverForm->addRow(label, row);
    watch(edit);
    // The lambda captures only the edit. The edit is a child of the frame, so it lives as long as
    // the button that triggers it.
    connect(browse, &QToolButton::clicked, this, [edit] {
        runGuarded([edit] {
            Prompter::FileDialog dialog;
            dialog.caption = QStringLiteral("Open");
            QString chosen;
            // When the dialog is cancelled the field keeps its text. An accepted name goes through
            // setText, and its textChanged marks the frame modified.
            if (prompter().getOpenFileName(dialog, &chosen))
                edit->setText(chosen);
        });
    });
    return edit;
}

QCheckBox* TProfileBaseFrame::addCheckBox(QFormLayout* form, const QString& text, const char* objectName) {
    auto* box = new QCheckBox(text, form->parentWidget());
    box->setObjectName(QString::fromLatin1(objectName));
    form->addRow(box);
    watch(box);
    return box;
}

void TProfileBaseFrame::watch(QLineEdit* edit) {
    connect(edit, &QLineEdit::textChanged, this, &TProfileBaseFrame::markModified);
}

void TProfileBaseFrame::watch(QSpinBox* spin) {
    connect(spin, &QSpinBox::valueChanged, this, &TProfileBaseFrame::markModified);
}

void TProfileBaseFrame::watch(QCheckBox* box) {
    connect(box, &QCheckBox::toggled, this, &TProfileBaseFrame::markModified);
}

void TProfileBaseFrame::watch(QComboBox* box) {
    connect(box, &QComboBox::currentIndexChanged, this, &TProfileBaseFrame::markModified);
}

void TProfileBaseFrame::markModified() {
    IsModified = true;
    btnSave->setVisible(true);
}

void TProfileBaseFrame::markUnmodified() {
    IsModified = false;
    btnSave->setVisible(false);
}

void TProfileBaseFrame::showProfileName(const QString& path) {
    hpProfilename->setText(path);
    hpProfilename->setToolTip(path);
}

// Save runs first; if it raises, the frame is not marked unmodified.
void TProfileBaseFrame::btnSaveClick() {
    Save();
    markUnmodified();
}

template <class Profile> void TProfileBaseFrame::loadCommon(const Profile& p) {
    // Every setter here emits a change signal and so calls markModified; Load must call
    // markUnmodified after this.
    edHost->setText(p.ServerAddr);
    sePort->setValue(p.ServerPort);
    edUser->setText(p.Username);
    // An empty stored password is shown as empty and never passed to Decrypt3.
    edPass->setText(p.Password.isEmpty() ? QString() : Decrypt3(p.Password));
    seUp->setValue(p.ULSpeedLimit);
    seDown->setValue(p.DLSpeedLimit);
    cbZlib->setChecked(p.Compression);
    cbCaseSens->setChecked(p.CaseSensitive);
}

template <class Profile> void TProfileBaseFrame::saveCommon(Profile& p) const {
    p.ServerAddr = edHost->text();
    p.ServerPort = sePort->value();
    p.Username = edUser->text();
    // The typed text is stored in the form storedPassword gives it, the counterpart of the
    // Decrypt3 call in loadCommon.
    p.Password = storedPassword(edPass->text());
    p.ULSpeedLimit = seUp->value();
    p.DLSpeedLimit = seDown->value();
    p.Compression = cbZlib->isChecked();
    p.CaseSensitive = cbCaseSens->isChecked();
}

// The templates are defined only in this file, so these lines instantiate them for the two profile
// kinds; any other record type would fail to link.
template void TProfileBaseFrame::loadCommon(const TSFTPProfile&);
template void TProfileBaseFrame::loadCommon(const TFTPSProfile&);
template void TProfileBaseFrame::saveCommon(TSFTPProfile&) const;
template void TProfileBaseFrame::saveCommon(TFTPSProfile&) const;

} // namespace mb
