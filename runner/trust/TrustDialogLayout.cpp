#include "runner/trust/TrustDialogLayout.h"

#include <QGroupBox>
#include <QLabel>

namespace mb {

namespace {
constexpr int kFirstRow = 24, kRowStep = 19, kCaptionX = 16, kValueX = 120, kRowHeight = 16;
} // namespace

QGroupBox* trustGroup(QWidget* parent, const QString& title, int x, int y, int w, int h) {
    auto* g = new QGroupBox(title, parent);
    g->setGeometry(x, y, w, h);
    return g;
}

TrustDialogRow trustRow(QGroupBox* group, int index, const QString& caption, bool boldValue) {
    const int y = kFirstRow + index * kRowStep;
    auto* c = new QLabel(caption, group);
    c->setGeometry(kCaptionX, y, kValueX - kCaptionX - 4, kRowHeight);
    auto* v = new QLabel(QStringLiteral("n/a"), group);
    v->setGeometry(kValueX, y, group->width() - kValueX - 8, kRowHeight);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Values come from the server: markup in them is shown, never rendered.
    v->setTextFormat(Qt::PlainText);
    if (boldValue) {
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
    }
    return {c, v};
}

} // namespace mb
