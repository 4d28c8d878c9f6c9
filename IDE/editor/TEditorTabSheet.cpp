#include "IDE/editor/TEditorTabSheet.h"

#include "IDE/editor/TEditorForm.h"

#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mb {

TEditorTabSheet::TEditorTabSheet(QTabWidget* pageControl) : QWidget(pageControl), fPageControl(pageControl) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(pageControl, &QTabWidget::currentChanged, this, [this] { followCurrentTab(); });
    pageControl->installEventFilter(this);
}

TEditorTabSheet::~TEditorTabSheet() {
    if (fCurrent && fForm)
        fForm->SetActiveEditor(false);
}

bool TEditorTabSheet::event(QEvent* event) {
    if (event->type() != kFreeSheetEvent)
        return QWidget::event(event);
    // Leave the page control while the page window still exists, so that the
    // page deactivates before the next tab activates.
    if (fPageControl) {
        const int index = fPageControl->indexOf(this);
        if (index >= 0)
            fPageControl->removeTab(index);
    }
    followCurrentTab();
    deleteLater();
    return true;
}

void TEditorTabSheet::setForm(TEditorForm* form) {
    fForm = form;
    layout()->addWidget(form);
}

void TEditorTabSheet::addToPageControl() {
    fPageControl->addTab(this, QString());
    fPageControl->setCurrentWidget(this);
    if (fPageControl->isVisible() && fForm)
        fForm->ensureCaption();
}

void TEditorTabSheet::followCurrentTab() {
    if (!fForm)
        return;
    // The page control keeps only its current sheet shown. Asking the sheet
    // rather than the page control is safe while the page control is being
    // destroyed, which removes its tabs one by one.
    const bool current = !isHidden();
    if (current == fCurrent)
        return;
    fCurrent = current;
    fForm->SetActiveEditor(current);
    // Typing goes to the page that has just come forward.
    if (current)
        fForm->setFocus(Qt::OtherFocusReason);
}

bool TEditorTabSheet::eventFilter(QObject* watched, QEvent* event) {
    // Tabs get their titles, in tab order, when the page control first shows.
    if (event->type() == QEvent::Show && watched == fPageControl) {
        for (int i = 0; i < fPageControl->count(); ++i)
            if (auto* sheet = qobject_cast<TEditorTabSheet*>(fPageControl->widget(i)))
                if (sheet->fForm)
                    sheet->fForm->ensureCaption();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mb
