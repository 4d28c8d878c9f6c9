#include "runner/trust/TrustDialogLayout.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace mb {

QGroupBox* trustGroup(QWidget* parent, const QString& title) {
    auto* group = new QGroupBox(title, parent);
    auto* rows = new QGridLayout(group);
    rows->setColumnStretch(1, 1);
    rows->setHorizontalSpacing(12);
    return group;
}

TrustDialogRow trustRow(QGroupBox* group, const QString& caption, bool boldValue, TrustValue kind) {
    auto* rows = static_cast<QGridLayout*>(group->layout());
    const int row = rows->rowCount() - (rows->count() == 0 ? 1 : 0);
    auto* c = new QLabel(caption, group);
    c->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* v = new QLabel(QStringLiteral("n/a"), group);
    v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Values come from the server: markup in them is shown, never rendered.
    v->setTextFormat(Qt::PlainText);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (kind == TrustValue::Fingerprint) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A desktop setting may name a proportional family as the fixed one.
        if (!QFontInfo(fixed).fixedPitch())
            fixed.setFamilies({QStringLiteral("monospace")});
        fixed.setStyleHint(QFont::Monospace);
        v->setFont(fixed);
    } else {
        // Wide enough for a host name or a date on one line; longer texts wrap.
        v->setWordWrap(true);
        v->setMinimumWidth(v->fontMetrics().averageCharWidth() * 26);
    }
    if (boldValue) {
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
    }
    rows->addWidget(c, row, 0);
    rows->addWidget(v, row, 1);
    return {c, v};
}

void layOutTrustDialog(QDialog* dialog, const QList<QList<QGroupBox*>>& groupRows, QCheckBox* save,
                       QPushButton* accept, QPushButton* refuse) {
    auto* layout = new QVBoxLayout(dialog);
    for (const QList<QGroupBox*>& groups : groupRows) {
        auto* row = new QHBoxLayout;
        for (QGroupBox* group : groups)
            row->addWidget(group, 1);
        layout->addLayout(row);
    }
    layout->addWidget(save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(refuse);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void fitTrustDialog(QDialog* dialog) {
    QLayout* layout = dialog->layout();
    layout->activate();
    int width = dialog->sizeHint().width();
    if (const QScreen* screen = dialog->screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : dialog->sizeHint().height();
    dialog->resize(width, height);
}

} // namespace mb
