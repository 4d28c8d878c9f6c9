#pragma once

class QDialog;

namespace mb {

// Runs a dialog modally in a nested loop (ModalLoop): false when it did not
// end accepted, also when an abort or an event handler's error ended it.
// The script's other windows are blocked meanwhile; the program's log window
// is not (ScriptWindowsBlocked). It opens on the script's active form, else
// on the log window, above both, with the focus (DialogOwner). The caller has
// asked ModalLoop::mayShow first.
bool runModalDialog(QDialog& dialog);

} // namespace mb
