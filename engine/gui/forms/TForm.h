#pragma once

#include "engine/gui/framework/TControl.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMenuBar;

namespace mb {

class ModalLoop;
class TBrush;

// A form: a top-level window whose client area holds the controls.
//
// ShowModal sets ModalResult to mrNone, shows the window and runs the modal
// policy (a nested loop, or Cancel at once in console mode); it returns
// once ModalResult is not 0 (a button's ModalResult sets it) and the form
// agrees to close, or when the window is closed (mrCancel). A form freed
// while it is shown (by a handler, a timer, or with its owner) hides at
// once, and ShowModal returns mrCancel unless a result was set. Closing asks
// OnCloseQuery (CanClose), then OnClose with caHide: caNone keeps the form
// open, caFree frees it after the handler, caMinimize minimises it.
//
// While ShowModal runs, the form stays above the program's windows, as the
// script's dialogs do (DialogOwner): a click on the log window, or on
// another form of the script, does not hide it. It is a dialog then, kept on
// top and transient for the script's active form or the log window;
// afterwards it is a window of its own again.
class TCommonCustomForm : public TControl {
public:
    enum BorderStyle { bsNone, bsSingle, bsSizeable, bsToolWindow, bsSizeToolWin };
    enum Icon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
    enum WindowStateKind { wsNormal, wsMinimized, wsMaximized };
    enum PositionKind {
        poDesigned,
        poDefault,
        poDefaultPosOnly,
        poDefaultSizeOnly,
        poScreenCenter,
        poDesktopCenter
    };
    enum Result { mrNone = 0, mrCancel = 2 };

    TCommonCustomForm();
    ~TCommonCustomForm() override;

    QString Caption() const;
    void SetCaption(const QString& caption);
    int Left() const;
    void SetLeft(int left);
    int Top() const;
    void SetTop(int top);
    int FormWidth() const;
    void SetFormWidth(int width);
    int FormHeight() const;
    void SetFormHeight(int height);
    int ClientWidth() const;
    void SetClientWidth(int width);
    int ClientHeight() const;
    void SetClientHeight(int height);
    void SetFormBounds(int left, int top, int width, int height);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);
    int BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(int icons);
    int Position() const { return position_; }
    void SetPosition(int position);
    int WindowState() const;
    void SetWindowState(int state);
    int FormStyle() const { return formStyle_; }
    void SetFormStyle(int style);
    TBrush& Fill() const { return *fill_; }
    bool FormVisible() const;
    void SetFormVisible(bool visible);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    int ShowModal();
    void CloseModal();
    void Show();
    void Hide();
    void Close();
    // Asks OnCloseQuery whether the form may close.
    bool CloseQuery();
    void Release();
    RectF ClientRect() const;

    // Freed by the script (Free, Release, caFree): OnDestroy runs first.
    void destroyByScript() override;
    void FreedWhileBusy() override;

    // Every control on the form, depth first.
    void forEachControl(const std::function<void(TControl&)>& visit) const;
    // Enter and Escape: clicks the Default or Cancel button; false when the
    // form has none that can be clicked.
    bool clickButton(bool cancel);

    // The controls sit in the client area, below the main menu's bar.
    QWidget* childContainer() const override { return client_; }
    void attachMenuBar(QMenuBar* bar) override;

protected:
    // A form is a window of its own, whatever its parent.
    void ParentChanged() override {}

private:
    void applyFlags();
    void placeOnScreen();
    // Whether the form agrees to close with the current result.
    bool closeForResult();
    void hidden();
    // Puts the menu bar across the top and the client area below it.
    void layoutClient();
    int barHeight() const;

    QWidget* client_; // owned by the window
    QPointer<QMenuBar> bar_;
    std::unique_ptr<QObject> barWatch_;
    std::unique_ptr<TBrush> fill_;
    int borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    int position_ = poDefaultPosOnly;
    int formStyle_ = 0;
    int modalResult_ = 0;
    ModalLoop* modal_ = nullptr;
    bool showingModal_ = false;
    QPointer<QWidget> modalOwner_; // the window it stays above while modal
    bool placed_ = false;
    bool closedAsWindow_ = false;
    bool destroyAnnounced_ = false;
};

class TCustomForm : public TCommonCustomForm {};
class TForm : public TCustomForm {};

} // namespace mb
