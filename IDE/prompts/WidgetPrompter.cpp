/*
 * Carries out each Prompter request with a Qt widget. Each dialog is made on the stack or owned
 * for a single call and run modally with exec. Most dialogs take the active window as their
 * parent. Answers come back as Prompter's own enums, and any result not recognised maps to Cancel
 * or No. The only state kept is the optional status bar.
 */
#include "IDE/prompts/WidgetPrompter.h"

#include "IDE/core/EditorTexts.h"
#include "IDE/core/UpdateCheck.h"
#include "IDE/prompts/ProgressWindow.h"
#include "IDE/prompts/TitleBarWidth.h"
#include "IDE/search/SearchState.h"
#include "IDE/search/TConfirmReplaceDialog.h"
#include "IDE/search/TTextReplaceDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <memory>

namespace mb {

namespace {

// A status message goes after a while: what it says belongs to the moment
// (and the page) it was shown for.
constexpr int kStatusMessageMs = 15000;

// Open mode accepts only an existing file, while save mode accepts a new name. On false, chosen is
// left untouched.
bool runFileDialog(const Prompter::FileDialog& request, bool save, QString* chosen) {
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.folder, request.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(
            request.defaultSuffix.mid(request.defaultSuffix.startsWith(QLatin1Char('.')) ? 1 : 0));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *chosen = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

Prompter::Answer WidgetPrompter::askSaveChanges(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    // Enter answers Yes, and Escape or closing the box answers Cancel.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any other exec result also counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

bool WidgetPrompter::getOpenFileName(const FileDialog& dialog, QString* chosen) {
    return runFileDialog(dialog, false, chosen);
}

bool WidgetPrompter::getSaveFileName(const FileDialog& dialog, QString* chosen) {
    return runFileDialog(dialog, true, chosen);
}

void WidgetPrompter::showError(const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), editorTitle(), text);
}

void WidgetPrompter::showStatus(const QString& text) {
    // Messages clear after 15 seconds. If the bar was never set or has been destroyed (the
    // QPointer is then null), the text goes to the log instead.
    if (statusBar_)
        statusBar_->showMessage(text, kStatusMessageMs);
    else
        qWarning("%s", qPrintable(text));
}

void WidgetPrompter::beep(Beep) {
    QApplication::beep();
}

bool WidgetPrompter::askSearchText(QWidget* owner, bool replace, SearchState& values) {
    // The dialog is made for this one question and goes with it.
    std::unique_ptr<TTextSearchDialog> dialog =
        replace ? std::make_unique<TTextReplaceDialog>(owner) : std::make_unique<TTextSearchDialog>(owner);
    dialog->setValues(values);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // Values are taken only on OK, so a cancelled dialog leaves the caller's state as it was.
    dialog->takeValues(values);
    return true;
}

Prompter::ReplaceAnswer WidgetPrompter::askReplaceOccurrence(const ReplaceQuestion& question) {
    TConfirmReplaceDialog dialog;
    dialog.PrepareShow(question.editorRect, question.x, question.y1, question.y2, question.searchText);
    switch (dialog.exec()) {
    case TConfirmReplaceDialog::mrYes:
        return ReplaceAnswer::Yes;
    case TConfirmReplaceDialog::mrNo:
        return ReplaceAnswer::No;
    // Yes to all maps to All; closing the dialog or any other result maps to Cancel.
    case TConfirmReplaceDialog::mrYesToAll:
        return ReplaceAnswer::All;
    default:
        return ReplaceAnswer::Cancel;
    }
}

std::unique_ptr<Prompter::Progress> WidgetPrompter::startProgress(QWidget* owner, const QString& text,
                                                                  qint64 total) {
    // The window appears only after ProgressWindow's default delay.
    return std::make_unique<ProgressWindow>(owner, text, total);
}

Prompter::Answer WidgetPrompter::askYesNo(const QString& text, Icon icon) {
    // Any icon other than Warning or Question is shown as Information.
    const QMessageBox::Icon shown = icon == Icon::Warning    ? QMessageBox::Warning
                                    : icon == Icon::Question ? QMessageBox::Question
                                                             : QMessageBox::Information;
    QMessageBox box(shown, editorTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void WidgetPrompter::showWarning(const QString& text) {
    QMessageBox::warning(QApplication::activeWindow(), editorTitle(), text);
}

bool WidgetPrompter::askText(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    // A box this small would be narrower than its own title, which the
    // window manager then cuts. The box sizes itself to its layout, so the
    // room goes to the prompt.
    if (auto* label = box.findChild<QLabel*>()) {
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        // For example, a caption measured at 360 pixels with layout margins of 9 on each side
        // gives the label a minimum width of 342, so the box is at least as wide as its title bar
        // needs.
        label->setMinimumWidth(titleBarWidth(caption) - margins.left() - margins.right());
    }
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

bool WidgetPrompter::askDownloadUpdate(const QString& text) {
    QMessageBox box(QMessageBox::Information, updateNoticeCaption(), updateNoticeTitle(), QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("UpdDlg"));
    box.setInformativeText(text);
    QPushButton* download = box.addButton(updateDownloadButtonText(), QMessageBox::AcceptRole);
    box.setDefaultButton(download);
    box.setEscapeButton(QMessageBox::Cancel);
    // The download button is found by comparing clickedButton, not the exec result; Escape or
    // closing presses Cancel, which returns false.
    box.exec();
    return box.clickedButton() == download;
}

} // namespace mb
