/*
 * Shows the script's message and input boxes with QMessageBox and QInputDialog, once
 * ModalLoop::mayShow allows it, through runModalDialog. MessageDlg turns the script's type into a
 * caption and an icon. It uses kButtons both to turn the button bits into Qt buttons and to map
 * the pressed button back to a result code.
 */
#include "engine/gui/dialogs/MessageDialogs.h"

#include "engine/gui/dialogs/ModalDialog.h"
#include "engine/runtime/ModalLoop.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace mb {

namespace {

// This is the answer when the box may not show or no shown button was pressed.
enum ModalResult { mrCancel = 2 };

struct ButtonCode {
    int bit;
    QMessageBox::StandardButton button;
    int modalResult;
};

// Each row ties a script button bit to its Qt button and to the result code returned for it.
const ButtonCode kButtons[] = {
    {2, QMessageBox::Ok, 1},       {4, QMessageBox::Cancel, 2}, {8, QMessageBox::Yes, 6},
    {16, QMessageBox::No, 7},      {32, QMessageBox::Abort, 3}, {64, QMessageBox::Retry, 4},
    {128, QMessageBox::Ignore, 5},
};

QString captionOf(int dlgType) {
    switch (dlgType) {
    case 1:
        return QStringLiteral("Information");
    case 2:
        return QStringLiteral("Warning");
    case 3:
        return QStringLiteral("Error");
    case 4:
        return QStringLiteral("Confirm");
    default:
        return QCoreApplication::applicationName();
    }
}

QMessageBox::Icon iconOf(int dlgType) {
    switch (dlgType) {
    case 1:
        return QMessageBox::Information;
    case 2:
        return QMessageBox::Warning;
    case 3:
        return QMessageBox::Critical;
    case 4:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// The box of an input function; the caption names it on the console.
bool runInput(QInputDialog& dialog, const QString& caption, const QString& function) {
    if (!ModalLoop::mayShow(caption.isEmpty() ? function : caption))
        return false;
    return runModalDialog(dialog);
}

void setUpInput(QInputDialog& dialog, const QString& caption, const QString& prompt, const QString& text) {
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
}

} // namespace

int MessageDlg(const QString& msg, int dlgType, int buttons) {
    if (!ModalLoop::mayShow(QStringLiteral("MessageDlg")))
        return mrCancel;
    QMessageBox box(iconOf(dlgType), captionOf(dlgType), msg);
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons shown;
    for (const ButtonCode& b : kButtons)
        if (buttons & b.bit)
            shown |= b.button;
    // A set without a button would give a box that cannot be closed.
    if (shown == QMessageBox::NoButton)
        shown = QMessageBox::Ok;
    box.setStandardButtons(shown);
    runModalDialog(box);
    // A box ended without a click, such as one cancelled by runModalDialog, has no clicked button.
    // It then matches no row and answers mrCancel.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    // Example: buttons 8 | 16 show Yes and No. Pressing No matches the row {16, No, 7} and returns
    // 7.
    for (const ButtonCode& b : kButtons)
        if (b.button == pressed && (shown & pressed))
            return b.modalResult;
    return mrCancel;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& def) {
    QInputDialog dialog;
    setUpInput(dialog, caption, prompt, def);
    // If the box may not show or is not confirmed, def comes back unchanged.
    return runInput(dialog, caption, QStringLiteral("InputBox")) ? dialog.textValue() : def;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog dialog;
    setUpInput(dialog, caption, prompt, value);
    if (!runInput(dialog, caption, QStringLiteral("InputQuery")))
        return false;
    value = dialog.textValue();
    return true;
}

} // namespace mb
