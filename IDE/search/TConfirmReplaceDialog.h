#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mb {

// "Confirm replace": asks about one occurrence during a replacement, placed
// next to the match. Its result is one of the answers below; closing it is Cancel.
class TConfirmReplaceDialog final : public QDialog {
    Q_OBJECT
public:
    enum Answer { mrCancel = QDialog::Rejected, mrYes = 100, mrNo, mrYesToAll };

    explicit TConfirmReplaceDialog(QWidget* parent = nullptr);

    // The question about AReplaceText (the search text), and the dialog's
    // place by the match (see confirmReplaceBounds); the window manager may
    // not let a program place its windows (Wayland).
    void PrepareShow(const QRect& AEditorRect, int X, int Y1, int Y2, const QString& AReplaceText);

    QLabel* Image1;
    QLabel* lblConfirmation;
    QPushButton* btnReplace;
    QPushButton* btnSkip;
    QPushButton* btnCancel;
    QPushButton* btnReplaceAll;
};

} // namespace mb
