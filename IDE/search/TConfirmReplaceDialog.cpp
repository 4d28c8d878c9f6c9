#include "IDE/search/TConfirmReplaceDialog.h"

#include "IDE/core/ReplacePlacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mb {

TConfirmReplaceDialog::TConfirmReplaceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Confirm replace"));
    setObjectName(QStringLiteral("TConfirmReplaceDialog"));

    Image1 = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize));
    Image1->setAlignment(Qt::AlignTop);
    lblConfirmation = new QLabel(this);
    lblConfirmation->setObjectName(QStringLiteral("lblConfirmation"));
    lblConfirmation->setWordWrap(true);

    auto addButton = [this](const char* caption, const char* name, int answer) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
        return button;
    };
    btnReplace = addButton("&Yes", "btnReplace", mrYes);
    btnSkip = addButton("&No", "btnSkip", mrNo);
    btnCancel = addButton("Cancel", "btnCancel", mrCancel);
    btnReplaceAll = addButton("Yes to &all", "btnReplaceAll", mrYesToAll);
    btnReplace->setDefault(true);

    auto* message = new QHBoxLayout;
    message->addWidget(Image1);
    message->addWidget(lblConfirmation, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btnReplace, btnSkip, btnCancel, btnReplaceAll})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message, 1);
    layout->addLayout(buttons);

    // A fixed frame of 328 by 98 pixels, larger only when the font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(328, 98)));
}

void TConfirmReplaceDialog::PrepareShow(const QRect& AEditorRect, int X, int Y1, int Y2,
                                        const QString& AReplaceText) {
    lblConfirmation->setText(replaceQuestionText(AReplaceText));
    // The bounds are the window's outer ones, frame included, so that the
    // title bar does not cover the match. The frame is not known before the
    // dialog is shown; the editor's window has the same one.
    QSize frame(0, 0);
    if (const QWidget* main = QApplication::activeWindow())
        frame = main->frameGeometry().size() - main->geometry().size();
    const QRect bounds = confirmReplaceBounds(AEditorRect, X, Y1, Y2, size() + frame);
    move(bounds.topLeft());
}

} // namespace mb
