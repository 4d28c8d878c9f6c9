// The trust dialogs as a person sees them: every text whole, long ones
// wrapped, fingerprints fixed-pitch and selectable.
#include "runner/trust/TCertDlg.h"
#include "runner/trust/TKeyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace mb;

namespace {

// Every label, the check box and the buttons lie whole inside the dialog and
// have the room their text needs (a wrapping label the height for its width).
void expectEverythingFits(QDialog& dlg) {
    // The dialog is shown and events are processed so layout has run and the geometries are final
    // before they are measured.
    dlg.show();
    QApplication::processEvents();
    // `rect()` starts at (0, 0) in the dialog's own coordinates, the same space that `mapTo` below
    // maps into.
    const QRect inside = dlg.rect();
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        // Only visible labels and buttons are checked; layout widgets and hidden children are
        // skipped.
        if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            continue;
        const QString what = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                      : qobject_cast<QAbstractButton*>(w)->text();
        // `mapTo` places a nested child in dialog coordinates, whatever its parents.
        const QRect at(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(at)) << what.toStdString();
        auto* label = qobject_cast<QLabel*>(w);
        // A wrapping label is judged by the height its text needs at its current width. Any other
        // widget is judged by whether its width reaches its size hint, so the text is not cut.
        if (label && label->wordWrap()) {
            EXPECT_GE(w->height(), label->heightForWidth(w->width())) << what.toStdString();
        } else {
            EXPECT_GE(w->width(), w->sizeHint().width()) << what.toStdString();
        }
    }
}

void expectFingerprint(const QLabel* label) {
    // `QFontInfo` reports the font actually matched, not the one that was asked for.
    EXPECT_TRUE(QFontInfo(label->font()).fixedPitch()) << label->text().toStdString();
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    // No wrapping keeps the hex string on one line.
    EXPECT_FALSE(label->wordWrap());
}

} // namespace

TEST(TrustDialogLayout, TheKeyDialogShowsItsTextsWhole) {
    KeyQuestion q;
    q.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    q.sha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    // A long host name with a port, which must still fit whole.
    q.srvIP = QStringLiteral("files.storage.example.internal:2222");
    // Servers name their software at any length.
    q.srvName = QStringLiteral("OpenSSH_9.2p1 Debian-2+deb12u3 with a banner that goes on and on about the "
                               "rules of this server, far longer than one line of the dialog");
    TKeyDlg dlg;
    dlg.fill(q);
    expectEverythingFits(dlg);
    // The long software name wraps, so its label is taller than the one-line address label.
    EXPECT_GT(dlg.lbSoftware->height(), dlg.lbAddress->height()); // wrapped onto more lines
    expectFingerprint(dlg.lbFingerprint);
    expectFingerprint(dlg.lbFingerprint2);
}

TEST(TrustDialogLayout, TheCertificateDialogShowsItsTextsWhole) {
    CertQuestion q;
    q.srvHost = QStringLiteral("webdav.files.storage.example.internal");
    q.srvIP = QStringLiteral("127.0.0.1");
    q.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    q.sha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    // A long issuer name, which must still fit inside the dialog.
    q.issuerOrg = QStringLiteral("An Issuing Organisation With A Rather Long Registered Name Ltd");
    q.validFrom = QDate(2024, 1, 2);
    q.validTo = QDate(2026, 3, 4);
    q.commonName = QStringLiteral("webdav.files.storage.example.internal");
    q.org = QStringLiteral("Organisation");
    q.orgUnit = QStringLiteral("Unit");
    q.locality = QStringLiteral("Town");
    q.state = QStringLiteral("State");
    q.country = QStringLiteral("CC");
    q.selfSigned = true;
    TCertDlg dlg;
    dlg.fill(q);
    expectEverythingFits(dlg);
    expectFingerprint(dlg.lbFingerprint);
    expectFingerprint(dlg.lbFingerprint2);
}
