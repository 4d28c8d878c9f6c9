/*
 * Shows a sunken, framed, centred, word-wrapped label that takes part in drag and drop only for
 * drags that carry local files. Every other drag is refused at each stage. Text reads and writes
 * the label's text.
 */
#include "engine/gui/extended/TDropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

namespace mb {

namespace {

// Returns true as soon as one URL is a local file, so a drag that mixes web links and files still
// counts. A missing payload counts as no files.
bool carriesFiles(const QMimeData* mime) {
    if (mime == nullptr)
        return false;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

class DropArea : public QLabel {
public:
    DropArea() {
        setAcceptDrops(true);
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
        setWordWrap(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { accept(*e); }
    void dragMoveEvent(QDragMoveEvent* e) override { accept(*e); }
    void dropEvent(QDropEvent* e) override { accept(*e); }

private:
    // Enter, move and drop all go through this test. A refused drag therefore shows the no-drop
    // cursor and is never dropped.
    static void accept(QDropEvent& e) {
        if (carriesFiles(e.mimeData()))
            e.acceptProposedAction();
        else
            e.ignore();
    }
};

} // namespace

TDropTarget::TDropTarget() : TTextControl(new DropArea) {}

QLabel* TDropTarget::label() const {
    return qobject_cast<QLabel*>(widget());
}

QString TDropTarget::Text() const {
    return label() != nullptr ? label()->text() : QString();
}

void TDropTarget::SetText(const QString& text) {
    if (label() != nullptr)
        label()->setText(text);
}

} // namespace mb
