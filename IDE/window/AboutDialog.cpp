/*
 * Lays out the about dialog: a large bold title over an empty version label that the caller fills
 * through lblVerInfo, with a Close button at the bottom.
 */
#include "IDE/window/AboutDialog.h"

#include "IDE/core/EditorTexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace mb {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(editorTitle(), this);
    QFont big = title->font();
    // The title is 1.6 times the label's default point size, so 9 pt becomes 14.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    lblVerInfo = new QLabel(this);
    lblVerInfo->setObjectName(QStringLiteral("lblVerInfo"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, so the dialog ends with the Rejected result.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(title);
    layout->addWidget(lblVerInfo);
    layout->addStretch();
    layout->addWidget(buttons);
}

} // namespace mb
