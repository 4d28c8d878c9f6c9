#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

class QTabWidget;

namespace mb {

class TEditorForm;

// The tab that holds one page window. It follows its page control's current
// tab: becoming current activates its page, ceasing to be deactivates it.
// A page window that has closed posts kFreeSheetEvent to its sheet, which
// then leaves the page control and is deleted with the window.
class TEditorTabSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr QEvent::Type kFreeSheetEvent = static_cast<QEvent::Type>(QEvent::User + 42);

    explicit TEditorTabSheet(QTabWidget* pageControl);
    ~TEditorTabSheet() override;

    QTabWidget* pageControl() const { return fPageControl; }
    TEditorForm* form() const { return fForm; }
    void setForm(TEditorForm* form);
    // Brings the sheet into its page control; its page's title is shown then
    // if the page control is on screen, else when it is first shown.
    void addToPageControl();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followCurrentTab();

    QPointer<QTabWidget> fPageControl;
    QPointer<TEditorForm> fForm;
    bool fCurrent = false;
};

} // namespace mb
