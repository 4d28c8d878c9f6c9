#pragma once

#include <QString>

namespace mb {

// The editor's application title, used as its window and message-box caption.
inline QString editorTitle() {
    return QStringLiteral("Mallowbrine Editor");
}

// A file name as a menu or tab shows it: a "&" is shown, not taken as a mnemonic.
inline QString mnemonicSafe(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The save question for a page whose title's file-name part is the argument.
inline QString saveQuestionText(const QString& fileName) {
    return QStringLiteral(
               "The text in the \"%1\" file has changed.\n\nDo you want to save the modifications?")
        .arg(fileName);
}

// What IEditor.GetEditModeText gives for text that cannot be changed.
inline QString readOnlyModeText() {
    return QStringLiteral("Read Only");
}

// The keyboard panel's text for a page's edit mode: "INS" or "OVR", or the
// mode itself while the text is read-only.
inline QString keyboardPanelText(const QString& editMode) {
    if (editMode == readOnlyModeText())
        return editMode;
    return editMode == QLatin1String("Overwrite") ? QStringLiteral("OVR") : QStringLiteral("INS");
}

} // namespace mb
