#pragma once

#include <QString>

namespace mb {

// The editor's application title, used as its window and message-box caption.
inline QString editorTitle() {
    return QStringLiteral("Mallowbrine Editor");
}

// The save question for a page whose title's file-name part is the argument.
inline QString saveQuestionText(const QString& fileName) {
    return QStringLiteral(
               "The text in the \"%1\" file has changed.\n\nDo you want to save the modifications?")
        .arg(fileName);
}

} // namespace mb
