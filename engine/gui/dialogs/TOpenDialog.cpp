/*
 * Drives a QFileDialog for the script's open and save dialogs. setUp copies the fields into the
 * dialog, and Execute copies the choice back into FileName, Files and FilterIndex. Both steps use
 * nameFilters, so the chosen filter is found again by its position.
 */
#include "engine/gui/dialogs/TOpenDialog.h"

#include "engine/modules/core/TStringList.h"
#include "engine/runtime/ModalLoop.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace mb {

TOpenDialog::TOpenDialog() : files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

QStringList TOpenDialog::nameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Example: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)". A last caption
    // without masks is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& m : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            masks << (m.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : m.trimmed());
        out << parts[i].trimmed() + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

void TOpenDialog::setUp(QFileDialog& dialog) const {
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    dialog.setAcceptMode(saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (saving())
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (Options & ofAllowMultiSelect)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (Options & ofFileMustExist)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    const QStringList filters = nameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 and is clamped to the list. With two filters, 0 picks the
        // first and 5 picks the second.
        dialog.selectNameFilter(
            filters.value(std::clamp(FilterIndex, 1, static_cast<int>(filters.size())) - 1));
    }
    // Qt takes the suffix without its dot, so ".txt" is set as "txt".
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt);
    const QFileInfo chosen(FileName);
    // Without InitialDir, a FileName containing a slash opens in its own folder when that folder
    // exists.
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    else if (!FileName.isEmpty() && chosen.dir().exists() && FileName.contains(QLatin1Char('/')))
        dialog.setDirectory(chosen.absolutePath());
    if (!FileName.isEmpty())
        dialog.selectFile(chosen.fileName());
}

bool TOpenDialog::Execute() {
    if (!ModalLoop::mayShow(modalName(Title)))
        return false;
    QFileDialog dialog;
    setUp(dialog);
    if (!runDialog(dialog))
        return false;
    const QStringList chosen = dialog.selectedFiles();
    files_->setLines(chosen);
    FileName = chosen.value(0);
    const QStringList filters = nameFilters(Filter);
    if (const qsizetype i = filters.indexOf(dialog.selectedNameFilter()); i >= 0)
        FilterIndex = static_cast<int>(i) + 1;
    return true;
}

} // namespace mb
