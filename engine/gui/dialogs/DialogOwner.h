#pragma once

class QDialog;
class QWidget;

namespace mb {

// A script's dialogs (message and input boxes, the standard dialogs) belong
// to the script's active form: the script window that has the focus, or had
// it last and still shows, or else one that shows. Without one they belong
// to the window the host names (the program's log window). A dialog opens
// centred on that window, stays above it and the host's window (a click on
// the log window, to abort or to read it, does not hide the question the run
// waits for) and takes the focus. The owner is no parent of the dialog: a
// form that the script frees meanwhile does not take the dialog with it, and
// the log window, where the Abort button is, stays usable.
void setHostDialogWindow(QWidget* window);
QWidget* scriptDialogOwner();
// Before the dialog shows: keeps it above and places it on its owner, which
// it returns (nullptr: none).
QWidget* placeScriptDialog(QDialog& dialog);
// Once it shows: centres it on the owner again (a box finds its size as it
// shows), raises it and gives it the focus.
void focusScriptDialog(QDialog& dialog, const QWidget* owner);

} // namespace mb
