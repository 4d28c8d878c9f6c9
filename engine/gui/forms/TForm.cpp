/*
 * Implements script forms on a top-level FormWidget that holds an optional menu bar and, below it,
 * the client widget where controls live. Window properties are stored and turned into Qt window
 * flags by applyFlags. Show and ShowModal check IsFreed after each step, since handlers may free
 * the form. ShowModal runs a fresh ModalLoop each round until the close is accepted, cancelled or
 * the form is freed. forEachControl walks the control tree; clickButton uses it for Enter and
 * Escape, and buttons use it for their groups.
 */
#include "engine/gui/forms/TForm.h"

#include "engine/events/TfsEventArgs.h"
#include "engine/gui/dialogs/DialogOwner.h"
#include "engine/gui/forms/TCustomButton.h"
#include "engine/gui/framework/ScriptWindowsBlocked.h"
#include "engine/gui/graphics/TBrush.h"
#include "engine/runtime/ModalLoop.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace mb {

namespace {

// Values an OnClose handler may put into Action; closeForResult starts it at caHide.
enum CloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

// The form's window: paints the form's Fill behind the controls, hands
// Enter and Escape that no control took to the Default and Cancel buttons,
// and tells the form when it hides.
class FormWidget : public QWidget {
public:
    // The form's destructor sets this back to nullptr, so later paint and key events do nothing.
    TCommonCustomForm* form = nullptr;
    std::function<void()> onHide;
    std::function<void()> onResize;

    FormWidget() : QWidget(nullptr, Qt::Window) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // A Fill that does not paint leaves Qt's own background.
        if (form == nullptr || !form->Fill().paints())
            return;
        QPainter p(this);
        p.fillRect(rect(), form->Fill().qbrush(QRectF(rect())));
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const bool escape = e->key() == Qt::Key_Escape;
        // Only bare Enter and Escape count; when no button takes them, Qt's handling goes on.
        if (form != nullptr && e->modifiers() == Qt::NoModifier && (enter || escape) &&
            form->clickButton(escape))
            return;
        QWidget::keyPressEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (onResize)
            onResize();
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        // Spontaneous hides, sent from outside the application, are ignored; hides the application
        // does itself, such as hide and close, reach the form.
        if (onHide && !e->spontaneous())
            onHide();
    }
};

// Lays the window out again when the menu bar's items change its height.
class BarWatch : public QObject {
public:
    explicit BarWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::ActionChanged:
        case QEvent::FontChange:
            changed_();
            break;
        default:
            break;
        }
        // Returning false lets the bar still handle each event itself.
        return false;
    }

private:
    std::function<void()> changed_;
};

FormWidget& formWidget(const TCommonCustomForm& f) {
    return *static_cast<FormWidget*>(f.widget());
}

} // namespace

TCommonCustomForm::TCommonCustomForm()
    : TControl(new FormWidget), client_(new QWidget(widget())),
      fill_(std::make_unique<TBrush>(TBrush::bkNone)) {
    FormWidget& w = formWidget(*this);
    w.form = this;
    w.onHide = [this] { hidden(); };
    w.onResize = [this] { layoutClient(); };
    // The client widget is watched for resizes, as the one holding the controls.
    watchResize(*client_);
    w.resize(640, 480);
    layoutClient();
    // Any change of the Fill repaints the window.
    fill_->onChange = [this] { widget()->update(); };
    applyFlags();
}

TCommonCustomForm::~TCommonCustomForm() {
    // The children go while the window still knows its form.
    DestroyChildren();
    DestroyComponents();
    fill_->onChange = nullptr;
    // The callbacks and the form pointer are cleared, so events the widget still gets no longer
    // reach this form.
    if (auto* w = dynamic_cast<FormWidget*>(widget())) {
        w->onHide = nullptr;
        w->onResize = nullptr;
        w->form = nullptr;
    }
    // A modal run still going is ended.
    if (modal_ != nullptr)
        modal_->finish();
}

// ---- window properties ---------------------------------------------------------------

QString TCommonCustomForm::Caption() const {
    return widget()->windowTitle();
}

void TCommonCustomForm::SetCaption(const QString& caption) {
    widget()->setWindowTitle(caption);
}

int TCommonCustomForm::Left() const {
    return widget()->pos().x();
}

void TCommonCustomForm::SetLeft(int left) {
    widget()->move(left, Top());
}

int TCommonCustomForm::Top() const {
    return widget()->pos().y();
}

void TCommonCustomForm::SetTop(int top) {
    widget()->move(Left(), top);
}

int TCommonCustomForm::FormWidth() const {
    return widget()->width();
}

void TCommonCustomForm::SetFormWidth(int width) {
    SetFormBounds(Left(), Top(), width, FormHeight());
}

int TCommonCustomForm::FormHeight() const {
    return widget()->height();
}

void TCommonCustomForm::SetFormHeight(int height) {
    SetFormBounds(Left(), Top(), FormWidth(), height);
}

int TCommonCustomForm::ClientWidth() const {
    return client_->width();
}

void TCommonCustomForm::SetClientWidth(int width) {
    // The client spans the whole width, so it is the form's width.
    SetFormWidth(width);
}

int TCommonCustomForm::ClientHeight() const {
    return client_->height();
}

void TCommonCustomForm::SetClientHeight(int height) {
    // The bar's height is added. For example, 300 with a 21-pixel bar gives a form of 321.
    SetFormHeight(height + barHeight());
}

int TCommonCustomForm::barHeight() const {
    // A hidden or absent bar takes no height.
    return bar_ != nullptr && !bar_->isHidden() ? bar_->sizeHint().height() : 0;
}

void TCommonCustomForm::layoutClient() {
    const QWidget* w = widget();
    const int top = barHeight();
    if (bar_ != nullptr)
        bar_->setGeometry(0, 0, w->width(), top);
    client_->setGeometry(0, top, w->width(), std::max(0, w->height() - top));
    // A hidden window's widgets hear of their sizes only when it shows.
    Realign();
}

void TCommonCustomForm::attachMenuBar(QMenuBar* bar) {
    // A different old bar is hidden and detached; reattaching the same bar keeps it in place.
    if (bar_ != nullptr && bar_ != bar) {
        bar_->hide();
        bar_->setParent(nullptr);
    }
    // The filter is removed from the old bar, even when it is the same one, before it is installed
    // on the new bar.
    if (bar_ != nullptr && barWatch_)
        bar_->removeEventFilter(barWatch_.get());
    bar_ = bar;
    if (bar != nullptr) {
        if (!barWatch_)
            barWatch_ = std::make_unique<BarWatch>([this] { layoutClient(); });
        bar->installEventFilter(barWatch_.get());
        bar->setParent(widget());
        bar->show();
    }
    layoutClient();
}

void TCommonCustomForm::SetFormBounds(int left, int top, int width, int height) {
    QWidget* w = widget();
    width = std::max(width, 0);
    height = std::max(height, 0);
    w->move(left, top);
    // Fixed-size styles pin the size so the user cannot resize the window. The other styles first
    // lift any pinning left by an earlier style.
    if (borderStyle_ == bsSingle || borderStyle_ == bsToolWindow || borderStyle_ == bsNone) {
        w->setFixedSize(width, height);
    } else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(width, height);
    }
    // A hidden window hears of its size only when it shows.
    layoutClient();
    Realign();
}

void TCommonCustomForm::SetBorderStyle(int style) {
    borderStyle_ = style;
    applyFlags();
}

void TCommonCustomForm::SetBorderIcons(int icons) {
    borderIcons_ = icons;
    applyFlags();
}

void TCommonCustomForm::SetFormStyle(int style) {
    formStyle_ = style;
    applyFlags();
}

// Builds the flags from the border style, the icons and the modal state. For example, bsSingle
// with the system menu and minimize icons, outside a modal run, gives a window with a title,
// system menu, close and minimize buttons. It gets no maximize button because it is not sizeable.
void TCommonCustomForm::applyFlags() {
    QWidget* w = widget();
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint;
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin)
        f = Qt::Tool | Qt::CustomizeWindowHint;
    else if (showingModal_)
        f = Qt::Dialog | Qt::CustomizeWindowHint;
    if (borderStyle_ == bsNone) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::WindowTitleHint;
        if ((borderIcons_ & biSystemMenu) != 0)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((borderIcons_ & biMinimize) != 0)
            f |= Qt::WindowMinimizeButtonHint;
        if ((borderIcons_ & biMaximize) != 0 && (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin))
            f |= Qt::WindowMaximizeButtonHint;
        if ((borderIcons_ & biHelp) != 0)
            f |= Qt::WindowContextHelpButtonHint;
    }
    if (formStyle_ == 3 || showingModal_)
        f |= Qt::WindowStaysOnTopHint;
    // During a modal run the form is kept above its dialog owner.
    const QWidget* above = showingModal_ ? modalOwner_.data() : nullptr;
    // Qt's setWindowFlags hides the window, so unchanged flags only refresh keepAbove.
    if (w->windowFlags() == f) {
        keepAbove(*w, above);
        return;
    }
    const bool shown = w->isVisible();
    w->setWindowFlags(f);
    // The bounds are applied again so the border style's size rules hold for the rebuilt window.
    SetFormBounds(Left(), Top(), FormWidth(), FormHeight());
    // Before it shows: the window system reads it then.
    keepAbove(*w, above);
    // The flag change hid it, so a form that was visible is shown again.
    if (shown)
        w->show();
}

void TCommonCustomForm::SetPosition(int position) {
    position_ = position;
}

void TCommonCustomForm::placeOnScreen() {
    // Placed on the first Show only, so later Shows keep wherever the window was moved.
    if (placed_)
        return;
    placed_ = true;
    if (position_ != poScreenCenter && position_ != poDesktopCenter)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // For example, an area centred at (960,540) and a 640×480 form put the window at (640,300).
    widget()->move(area.center() - QPoint(FormWidth() / 2, FormHeight() / 2));
}

int TCommonCustomForm::WindowState() const {
    const Qt::WindowStates s = widget()->windowState();
    if (s.testFlag(Qt::WindowMinimized))
        return wsMinimized;
    if (s.testFlag(Qt::WindowMaximized))
        return wsMaximized;
    return wsNormal;
}

void TCommonCustomForm::SetWindowState(int state) {
    // Any other value gives the normal state.
    widget()->setWindowState(state == wsMinimized   ? Qt::WindowMinimized
                             : state == wsMaximized ? Qt::WindowMaximized
                                                    : Qt::WindowNoState);
}

bool TCommonCustomForm::FormVisible() const {
    return widget()->isVisible();
}

void TCommonCustomForm::SetFormVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

RectF TCommonCustomForm::ClientRect() const {
    return RectF{0, 0, static_cast<float>(ClientWidth()), static_cast<float>(ClientHeight())};
}

// ---- showing and closing ---------------------------------------------------------------

void TCommonCustomForm::Show() {
    // Each step may run handlers that free the form (OnResize of the form
    // and its controls as they take their sizes, OnActivate ...): a freed
    // form stays out of sight.
    settlePlacements();
    if (IsFreed())
        return;
    placeOnScreen();
    widget()->show();
    if (IsFreed()) {
        widget()->hide();
        return;
    }
    widget()->raise();
    widget()->activateWindow();
    Realign();
    if (IsFreed())
        widget()->hide();
}

void TCommonCustomForm::Hide() {
    widget()->hide();
}

void TCommonCustomForm::Close() {
    widget()->close();
}

void TCommonCustomForm::CloseModal() {
    // In a modal run with no result, Cancel ends it. With a result already set, nothing more
    // happens. Outside a modal run, the window is closed.
    if (modal_ != nullptr && modalResult_ == mrNone)
        SetModalResult(mrCancel);
    else if (modal_ == nullptr)
        Close();
}

void TCommonCustomForm::destroyByScript() {
    // OnDestroy fires at most once, and not for a form already freed.
    if (!IsFreed() && !destroyAnnounced_) {
        destroyAnnounced_ = true;
        TFmxObject::Busy busy(this, TFmxObject::Busy::Event);
        TfsEventArgs a;
        fire(QStringLiteral("OnDestroy"), a);
    }
    TControl::destroyByScript();
}

// A form freed while busy is hidden at once, and its modal run, if any, is ended.
void TCommonCustomForm::FreedWhileBusy() {
    if (QWidget* w = widget())
        w->hide();
    if (modal_ != nullptr)
        modal_->finish();
}

void TCommonCustomForm::Release() {
    destroyByScript();
}

bool TCommonCustomForm::CloseQuery() {
    TfsEventArgs a;
    // A handler can set CanClose to false to refuse.
    a.CanClose = true;
    fire(QStringLiteral("OnCloseQuery"), a);
    return a.CanClose;
}

void TCommonCustomForm::SetModalResult(int result) {
    modalResult_ = result;
    // mrNone does not end the run.
    if (modal_ != nullptr && result != mrNone)
        modal_->finish();
}

// True means the form goes: hidden by the caller for caHide, or freed for caFree. caNone and
// caMinimize keep it open.
bool TCommonCustomForm::closeForResult() {
    if (!CloseQuery())
        return false;
    TfsEventArgs a;
    a.Action = caHide;
    fire(QStringLiteral("OnClose"), a);
    switch (a.Action) {
    case caNone:
        return false;
    case caMinimize:
        widget()->showMinimized();
        return false;
    case caFree:
        destroyByScript();
        return true;
    default:
        return true;
    }
}

void TCommonCustomForm::hidden() {
    // Outside a modal run, hiding needs nothing more.
    if (modal_ == nullptr)
        return;
    // Closed as a window (its close was asked already): Cancel unless a
    // result was set.
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    closedAsWindow_ = true;
    modal_->finish();
}

int TCommonCustomForm::ShowModal() {
    modalResult_ = mrNone;
    QString what = Caption();
    if (what.isEmpty())
        what = Name.isEmpty() ? QStringLiteral("ShowModal") : Name;
    // When showing is refused, the result is Cancel and the form is never shown.
    if (!ModalLoop::mayShow(what)) {
        modalResult_ = mrCancel;
        return mrCancel;
    }
    modalOwner_ = scriptDialogOwner(widget());
    // The modal flags make it a dialog that stays on top, above its owner.
    showingModal_ = true;
    applyFlags();
    // However the modal run ends, the form is a window of its own again.
    struct OwnWindowAgain {
        TCommonCustomForm& form;
        ~OwnWindowAgain() {
            form.showingModal_ = false;
            form.modalOwner_ = nullptr;
            if (!form.IsFreed())
                form.applyFlags();
        }
    } again{*this};
    const ScriptWindowsBlocked blocked(widget());
    Show();
    // Each round runs a new loop. When closeForResult refuses, the result goes back to mrNone and
    // the next round starts. For example, a button with ModalResult mrOk whose OnCloseQuery sets
    // CanClose to false leaves the form open.
    for (;;) {
        // Freed meanwhile (while it was being shown, by a handler of the loop,
        // a timer, with its owner, or while it was asked to close): gone as
        // far as the script goes, and hidden.
        if (IsFreed())
            return modalResult_ != mrNone ? modalResult_ : static_cast<int>(mrCancel);
        ModalLoop loop;
        modal_ = &loop;
        closedAsWindow_ = false;
        // A result set before the loop exists, during Show or a previous round, finishes the new
        // loop at once.
        if (modalResult_ != mrNone)
            loop.finish();
        const ModalLoop::Result r = loop.exec();
        modal_ = nullptr;
        // Continuing leads to the IsFreed check at the top, which returns.
        if (IsFreed())
            continue;
        if (r == ModalLoop::Result::Cancelled) {
            modalResult_ = mrCancel;
            break;
        }
        if (closedAsWindow_ || closeForResult())
            break;
        if (!IsFreed())
            modalResult_ = mrNone;
    }
    const int result = modalResult_;
    // Hidden here for every ending, including an accepted close by caHide.
    if (widget()->isVisible())
        widget()->hide();
    return result;
}

// ---- controls ------------------------------------------------------------------------------

void TCommonCustomForm::forEachControl(const std::function<void(TControl&)>& visit) const {
    // Depth first: each control is visited before its children, and the children of objects that
    // are not controls are walked too.
    std::function<void(const TFmxObject&)> walk = [&](const TFmxObject& o) {
        for (TFmxObject* c : o.Children()) {
            if (auto* control = dynamic_cast<TControl*>(c))
                visit(*control);
            walk(*c);
        }
    };
    walk(*this);
}

bool TCommonCustomForm::clickButton(bool cancel) {
    TCustomButton* target = nullptr;
    forEachControl([&](TControl& c) {
        auto* b = dynamic_cast<TCustomButton*>(&c);
        // The first matching button in walk order wins; it must be visible within the form and
        // enabled.
        if (target == nullptr && b != nullptr && (cancel ? b->Cancel : b->Default()) &&
            b->widget()->isVisibleTo(widget()) && b->widget()->isEnabled())
            target = b;
    });
    if (target == nullptr)
        return false;
    // click() emits clicked, so the button's ModalResult and OnClick run just as for the mouse.
    target->button().click();
    return true;
}

} // namespace mb
