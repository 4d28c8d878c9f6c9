#pragma once

class QDialog;
class QWidget;

namespace mb {

// A script's dialogs (message and input boxes, the standard dialogs) and
// its modal forms belong to the script's active form: the script window that
// has the focus, or had it last and still shows, or else one that shows.
// Without one they belong to the window the host names (the program's log
// window). A dialog opens centred on that window and takes the focus; every
// modal window stays above its owner and the host's window (a click on the
// log window, to abort or to read it, does not hide the question the run
// waits for, nor a click on a form below it). The owner is no parent of the
// dialog: a form that the script frees meanwhile does not take the dialog
// with it, and the log window, where the Abort button is, stays usable.
void setHostDialogWindow(QWidget* window);
// The owner of a modal window of the script that opens now; besides: a
// window that cannot be its own owner (a form already shown that goes modal).
QWidget* scriptDialogOwner(const QWidget* besides = nullptr);
// Before a dialog shows: keeps it on top and above the script's active form
// or the host's window, the owner it returns (nullptr: none). The program's
// own questions (trust a server key?) stand so too, above a script's modal
// window.
QWidget* keepAboveScriptWindows(QDialog& dialog);
// Before the dialog shows: keeps it above and places it on its owner, which
// it returns (nullptr: none).
QWidget* placeScriptDialog(QDialog& dialog);
// Before a modal window shows (it has Qt::WindowStaysOnTopHint): tells the
// window system to keep it above owner, which window systems do for dialogs
// and tool windows; nullptr lets it go.
void keepAbove(QWidget& window, const QWidget* owner);
// Once it shows: centres it on the owner again (a box finds its size as it
// shows), raises it and gives it the focus.
void focusScriptDialog(QDialog& dialog, const QWidget* owner);

} // namespace mb
