// Which window a script's modal windows stay above: while it runs, a modal
// form is a dialog on top, transient for the window it came from (the host's
// log window, a form that shows, the modal form that opened it), and so is a
// message box opened from a modal form; afterwards the form is a window of
// its own again. (tests/runner/OnDisplayTest.cpp clicks them on a display
// with a window manager.)
#include "GuiScript.h"

#include "engine/runtime/ModalLoop.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

QWidget* shownWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

// How a window stood while it was modal.
struct Stood {
    QString title;
    Qt::WindowType type;
    bool onTop;
    QString above; // the title of the window it is transient for, or ""
};

bool operator==(const Stood& a, const Stood& b) {
    return a.title == b.title && a.type == b.type && a.onTop == b.onTop && a.above == b.above;
}

std::ostream& operator<<(std::ostream& out, const Stood& s) {
    return out << s.title.toStdString() << " type " << int(s.type) << (s.onTop ? " on top" : "") << " above '"
               << s.above.toStdString() << "'";
}

Stood standing(QWidget* w) {
    const QWindow* above = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    QString aboveTitle;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (above != nullptr && t->windowHandle() == above)
            aboveTitle = t->windowTitle();
    return {w->windowTitle(), w->windowType(), w->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
            aboveTitle};
}

} // namespace

TEST(ModalWindows, StayAboveTheWindowTheyCameFromWhileTheyRun) {
    mb::setModalPolicy(mb::ModalPolicy::Show);
    const HostWindow host;
    struct Case {
        const char* mode;
        QStringList chain; // modal windows, outermost first
        std::vector<Stood> stood;
        Qt::WindowType afterwards; // the outer form's type after the run
    } cases[] = {
        {"alone", {"Outer"}, {{"Outer", Qt::Dialog, true, "log"}}, Qt::Window},
        {"tool", {"Outer"}, {{"Outer", Qt::Tool, true, "log"}}, Qt::Tool},
        {"shown", {"Inner"}, {{"Inner", Qt::Dialog, true, "Outer"}}, Qt::Window},
        {"nested",
         {"Outer", "Inner"},
         {{"Outer", Qt::Dialog, true, "log"}, {"Inner", Qt::Dialog, true, "Outer"}},
         Qt::Window},
        {"box",
         {"Outer", "Warning"},
         {{"Outer", Qt::Dialog, true, "log"}, {"Warning", Qt::Dialog, true, "Outer"}},
         Qt::Window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GuiScript s;
        std::vector<Stood> stood;
        QPointer<QWidget> outer;
        Stood after{};
        s.onFire = [&](const QString& what, mb::FmxQtObject* target) {
            if (what == QLatin1String("outer"))
                outer = target->widget();
            else
                after = standing(outer);
        };
        // Once the innermost window shows: how each stands; then each closes,
        // innermost first.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (stood.empty()) {
                if (shownWindow(c.chain.last()) == nullptr)
                    return;
                for (const QString& title : c.chain)
                    stood.push_back(standing(shownWindow(title)));
            }
            for (qsizetype i = c.chain.size() - 1; i >= 0; --i) {
                if (QWidget* w = shownWindow(c.chain[i])) {
                    if (auto* dialog = qobject_cast<QDialog*>(w))
                        dialog->reject();
                    else
                        w->close();
                    return;
                }
            }
        });
        poll.start();
        EXPECT_EQ(
            s.run(QStringLiteral("var F1, F2: TForm; T: TTimer; Mode: string;\n"
                                 "procedure Tick(Sender: TObject);\n"
                                 "begin\n"
                                 "  T.Enabled := False;\n"
                                 "  if Mode = 'nested' then F2.ShowModal\n"
                                 "  else MessageDlg('From the modal form', mtWarning, mbOk, 0);\n"
                                 "end;\n"
                                 "begin\n"
                                 "  Mode := '%1';\n"
                                 "  F1 := TForm.CreateNew(nil); F1.Caption := 'Outer'; Fire('outer', F1);\n"
                                 "  F2 := TForm.CreateNew(F1); F2.Caption := 'Inner';\n"
                                 "  if Mode = 'tool' then F1.BorderStyle := bsToolWindow;\n"
                                 "  if Mode = 'shown' then begin F1.Show; F2.ShowModal; F1.Hide; end\n"
                                 "  else begin\n"
                                 "    if (Mode = 'nested') or (Mode = 'box') then begin\n"
                                 "      T := TTimer.Create(nil); T.Interval := 10; T.OnTimer := @Tick; "
                                 "T.Enabled := True;\n"
                                 "    end;\n"
                                 "    F1.ShowModal;\n"
                                 "  end;\n"
                                 "  Fire('after', nil);\n"
                                 "end.\n")
                      .arg(QLatin1String(c.mode))),
            QString());
        poll.stop();
        EXPECT_EQ(stood, c.stood);
        EXPECT_EQ(after, (Stood{"Outer", c.afterwards, false, ""}));
    }
}
