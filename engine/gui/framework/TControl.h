#pragma once

#include "engine/gui/framework/ControlPlacement.h"
#include "engine/gui/framework/FmxQtObject.h"
#include "engine/gui/framework/PlacementQueue.h"
#include "engine/modules/core/FloatRecords.h"

#include <QPoint>
#include <QPointer>
#include <Qt>

#include <cstdint>
#include <memory>

class QWidget;

namespace mb {

class TCanvas;
class TFont;
class WidgetEvents;

// A framework object whose Qt object is a widget: the base of the controls.
// Its widget's mouse, key, wheel, focus, paint, resize, drag and window
// events reach the control's events (WidgetEvents).
//
// Placement is the control's own, not a Qt layout's: its bounds are in its
// parent's coordinates; Align docks it in its parent (ControlPlacement) and
// Anchors keep its distances to the parent's edges when the parent resizes.
// A change that moves the siblings too waits in the PlacementQueue until
// the bounds can be seen; what reads them settles it first.
class TControl : public FmxQtObject {
public:
    // Align as scripts write it: 0 to 5 are the names they see (alNone,
    // alTop, alBottom, alLeft, alRight, alClient); 6 and up the further
    // docking values (alMostBottom 6 ... alClient 9, alContents 10,
    // alCenter 11, alVertCenter 12, alHorzCenter 13, alHorizontal 14,
    // alVertical 15, alScale 16, alFit 17, alFitLeft 18, alFitRight 19).
    enum Anchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

    // A control over the widget it takes (a plain widget when none is given).
    explicit TControl(QWidget* widget = nullptr);
    ~TControl() override;

    bool IsControl() const override { return true; }
    int TabOrder() const override { return tabOrder_; }
    // Tab moves the focus through a parent's controls by TabOrder (controls
    // of one TabOrder in child order).
    void SetTabOrder(int order);

    // The canvas paint handlers receive; it draws on the widget only while
    // the widget paints (between paintBegins and paintEnds).
    TCanvas& Canvas();
    void paintBegins();
    void paintEnds();
    // A control whose widget clicks on its own (a button) reports OnClick
    // from that, not from the mouse.
    virtual bool clicksOnItsOwn() const { return false; }

    // ---- placement -----------------------------------------------------------
    RectF BoundsRect() const {
        if (PlacementQueue::waiting())
            settleOwnBounds();
        return bounds_;
    }
    void SetBoundsRect(const RectF& r);
    void SetBounds(float x, float y, float width, float height);
    // The size the script asked for; docking may give the control another.
    float wishedWidth() const { return wish_.Right - wish_.Left; }
    float wishedHeight() const { return wish_.Bottom - wish_.Top; }
    float Width() const {
        const RectF b = BoundsRect();
        return b.Right - b.Left;
    }
    float Height() const {
        const RectF b = BoundsRect();
        return b.Bottom - b.Top;
    }
    void SetWidth(float w);
    void SetHeight(float h);
    // The bounds as the placement left them, for the placement itself.
    const RectF& placedBounds() const { return bounds_; }
    int Align() const { return align_; }
    void SetAlign(int align);
    int Anchors() const { return anchors_; }
    void SetAnchors(int anchors);
    // Places the children again (after this control resized or they changed).
    void Realign();
    // While the script sets several bounds at once (BeginUpdate/EndUpdate).
    void BeginUpdate();
    void EndUpdate();
    // Does what waits of the children's placement and tab order.
    void settleChildren();

    // Takes the size the widget was given by Qt (a size grip, a window).
    void adoptSize();
    // The placement's own: moves the widget without touching the anchors.
    void placeAt(const RectF& r);
    // Distances to the parent's right and bottom edges, kept by anchors.
    float anchorRight = 0, anchorBottom = 0;

    bool Visible() const { return visibleWish(); }
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    double Opacity() const { return opacity_; }
    void SetOpacity(double opacity);
    int Cursor() const { return cursor_; }
    void SetCursor(int cursor);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    bool HitTest() const { return hitTest_; }
    void SetHitTest(bool hit);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop);
    // The pop-up menu a right click opens (a handle; 0 for none).
    std::uint32_t PopupMenu = 0;
    // Opens a pop-up menu object at a screen position (the menus module
    // supplies it).
    static void (*showPopupMenu)(FmxQtObject& menu, QPoint globalPos);

    // The flags scripts may keep on any control.
    bool AutoCapture = false;
    bool CanFocus = true;
    bool DisableFocusEffect = false;

protected:
    void eventAssigning(const QString& name) override;
    void eventAssigned(const QString& name) override;
    void ParentChanged() override;
    // A widget that shows in a parent on screen takes its bounds first, so
    // that it never shows, nor tells its size, as it was made.
    void widgetArrived() override;
    void ChildrenChanged() override;
    // A child that comes has placed itself (and made room among the docked
    // ones when it docks); one that goes makes room for the others when it
    // was docked.
    void ChildRemoved(TFmxObject& child) override;
    // The size a new control has until the script sets one.
    void setDefaultSize(float width, float height);
    // A part of the widget whose input events are the control's too (the
    // viewport of a scrolling widget).
    void watchPart(QWidget& part);
    // Lays out the children whenever this widget resizes (the container of
    // the children, when it is another).
    void watchResize(QWidget& w);

    // The parent hears of a child before it comes and before it leaves.
    void ChildComing(TFmxObject& child) override;
    void ChildLeaving(TFmxObject& child) override;

private:
    friend void PlacementQueue::add(TControl&);
    friend void PlacementQueue::remove(TControl&);

    // Whether Align docks the control, so that its siblings make room for it.
    bool docked() const;
    void rememberAnchors();
    void parentRealign();
    // Places the children after a change of the child.
    void realignFor(TControl& child);
    // Places every child now, or once before the placement can be seen.
    void placeNow();
    void placeLater();
    // A child that does not dock shows, or stops docking: it alone moves.
    void placeAlone(TControl& child);
    // The parent's size is what its own parent's placement gives it: a
    // change that depends on it settles first (before it changes anything).
    void settleAboveParent() const;
    static bool placementWaitsAbove(const TFmxObject* object);
    // What of the placement that waits gives this control its bounds: the
    // strips up to its own when it has one, all of it when it fills what
    // the strips leave; the rest still waits.
    void settleOwnBounds() const;
    // The parent's placement that waits, done before this docked child
    // keeps the bounds that placement gives it (it hides, stops docking,
    // leaves, takes its anchors from them): the strips up to its own when
    // it has one, else all.
    void settleOwnPlace();
    // Before (and after) this child changes what its strip takes.
    void stripChanging();
    // The bounds that a setter of one side of the size keeps.
    RectF boundsKeptBy();
    // The child came without docking.
    void childKeepsItsBounds(const TControl& child);

    std::unique_ptr<WidgetEvents> widgetEvents_;
    std::unique_ptr<QObject> resizeWatch_;
    std::unique_ptr<TCanvas> canvas_;
    int tabOrder_ = 0;
    RectF bounds_{0, 0, 100, 100};
    RectF wish_{0, 0, 100, 100};
    int align_ = 0;
    int anchors_ = akLeft | akTop;
    int updating_ = 0;
    DockedRoom dockedRoom_;   // what the last placement of the children left
    SidesPlaced sidesPlaced_; // strips placed while the rest waits
    // What waits in the PlacementQueue: placing the children, chaining them by
    // TabOrder; the place in the queue.
    bool placementWaits_ = false;
    bool tabOrderWaits_ = false;
    long queueSlot_ = -1;
    bool dying_ = false;
    bool watchesResize_ = false; // has an OnResize handler and is no window
    bool enabled_ = true;
    double opacity_ = 1;
    int cursor_ = 0;
    QString hint_;
    bool showHint_ = false;
    bool hitTest_ = true;
    bool tabStop_ = true;
    Qt::FocusPolicy focusPolicy_ = Qt::NoFocus;
};

class TStyledControl : public TControl {
public:
    using TControl::TControl;
    QString StyleLookup;
};

// A control with a text, a font, a text colour and alignment. Descendants
// whose widget shows the text override Text and SetText (this one keeps it)
// and show the font and alignment through applyText.
class TTextControl : public TStyledControl {
public:
    explicit TTextControl(QWidget* widget = nullptr);
    ~TTextControl() override;

    virtual QString Text() const { return text_; }
    virtual void SetText(const QString& text) { text_ = text; }

    TFont& Font() const { return *font_; }
    quint32 FontColor() const { return fontColor_; }
    void SetFontColor(quint32 colour);
    // taLeftJustify 0, taRightJustify 1, taCenter 2.
    int TextAlign() const { return textAlign_; }
    void SetTextAlign(int align);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    // The Qt alignment of TextAlign, vertically centred.
    Qt::Alignment qtAlignment() const;

protected:
    // Shows font, colour, alignment and wrapping on the widget; by default
    // the font and the colour.
    virtual void applyText();

private:
    QString text_;
    std::unique_ptr<TFont> font_;
    quint32 fontColor_ = 0xFF000000u;
    int textAlign_ = 0;
    bool wordWrap_ = false;
};

// The descriptions of the three; the forms module registers them and adds
// their members. TControl publishes the events every control has.
const HostClass& controlClass();
const HostClass& styledControlClass();
const HostClass& textControlClass();
// The published properties of controls and of text controls.
void publishControlProperties(HostClass& h);
void publishTextControlProperties(HostClass& h);

} // namespace mb
