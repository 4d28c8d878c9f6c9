// The navigator's buttons act on the data set and follow its state.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/TDBNavigator.h"
#include "engine/runtime/ModalLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace dctest;
using mb::DataSetState;
using mb::TDBNavigator;

namespace {

// Tests the navigator's buttons against the fixture's data set of apple, banana and cherry, bound
// through the script as Nav. enabled() turns the enabled buttons into a string with one letter per
// button index, so each step can compare the whole button state at once. The destructor sets the
// modal policy back to Show, because DeleteAsksFirst changes it.
class Navigator : public DataControls {
protected:
    Navigator() {
        add("Nav", nav);
        EXPECT_EQ(run("Nav.DataSource := Src;"), QString());
    }
    ~Navigator() override { mb::setModalPolicy(mb::ModalPolicy::Show); }
    // The buttons that can be pressed now, as a string of their letters.
    QString enabled() const {
        static const char letters[] = "FPNLIDEOCR";
        QString out;
        for (int i = 0; i < TDBNavigator::kButtons; ++i)
            if (nav.button(TDBNavigator::Button(i)).isEnabled())
                out += QLatin1Char(letters[i]);
        return out;
    }
    QString name() { return field("Name").AsString(); }

    TDBNavigator nav;
};

// Each step presses one button, then checks the current name, the state and the enabled letters.
// On the first record F and P are off, and on the last N and L are off. In Edit, O and C come on
// while E and R go off.
TEST_F(Navigator, ButtonsMoveAndEditTheDataSet) {
    struct Step {
        TDBNavigator::Button press;
        const char* name;
        DataSetState state;
        const char* enabled;
    } steps[] = {
        {TDBNavigator::nbNext, "banana", DataSetState::Browse, "FPNLIDER"},
        {TDBNavigator::nbLast, "cherry", DataSetState::Browse, "FPIDER"},
        {TDBNavigator::nbPrior, "banana", DataSetState::Browse, "FPNLIDER"},
        {TDBNavigator::nbFirst, "apple", DataSetState::Browse, "NLIDER"},
        {TDBNavigator::nbEdit, "apple", DataSetState::Edit, "NLIDOC"},
        {TDBNavigator::nbCancel, "apple", DataSetState::Browse, "NLIDER"},
        {TDBNavigator::nbInsert, "", DataSetState::Insert, "FPNLIDOC"},
        {TDBNavigator::nbCancel, "apple", DataSetState::Browse, "FPNLIDER"},
        {TDBNavigator::nbRefresh, "apple", DataSetState::Browse, "FPNLIDER"},
    };
    // The cursor starts on apple, the first record, so First and Prior are off.
    EXPECT_EQ(enabled(), "NLIDER");
    for (const Step& s : steps) {
        nav.button(s.press).click();
        EXPECT_EQ(name(), s.name) << s.press;
        EXPECT_EQ(ds->State(), s.state) << s.press;
        EXPECT_EQ(enabled(), s.enabled) << s.press;
    }
    // Insert, fill, post.
    nav.button(TDBNavigator::nbInsert).click();
    field("Name").SetAsString(QStringLiteral("fig"));
    nav.button(TDBNavigator::nbPost).click();
    EXPECT_EQ(datatest::column(*ds, "Name"), (QStringList{"fig", "apple", "banana", "cherry"}));
    EXPECT_EQ(pendingError(), QString());
}

TEST_F(Navigator, AnErrorOfTheDataSetBecomesTheRunsError) {
    // With Name required, posting an empty insert fails: the error becomes pending and the insert
    // stays open.
    field("Name").Required = true;
    nav.button(TDBNavigator::nbInsert).click();
    nav.button(TDBNavigator::nbPost).click();
    EXPECT_EQ(pendingError(), "EDatabaseError: Field 'Name' must have a value");
    EXPECT_EQ(ds->State(), DataSetState::Insert);
    // Without a data set, or with a closed one, every button is off.
    ds->Cancel();
    ds->Close();
    EXPECT_EQ(enabled(), "");
    nav.SetDataSource(nullptr);
    EXPECT_EQ(enabled(), "");
}

TEST_F(Navigator, DeleteAsksFirst) {
    // The Cancel policy answers the question with no, so nothing is deleted.
    mb::setModalPolicy(mb::ModalPolicy::Cancel);
    nav.button(TDBNavigator::nbDelete).click();
    EXPECT_EQ(datatest::column(*ds, "Name").size(), 3) << "a refused question deletes nothing";

    mb::setModalPolicy(mb::ModalPolicy::Show);
    ds->First();
    QString asked;
    // Queued so that it runs inside the message box's modal loop, where it reads the question and
    // presses Ok.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    nav.button(TDBNavigator::nbDelete).click();
    EXPECT_EQ(asked, "Delete record?");
    EXPECT_EQ(datatest::column(*ds, "Name"), (QStringList{"banana", "cherry"}));
}

TEST_F(Navigator, VisibleButtonsShowsTheButtonsOfTheSet) {
    EXPECT_EQ(run("Log(IntToStr(Nav.VisibleButtons)); Nav.VisibleButtons := [nbFirst, nbNext, nbRefresh];\n"
                  "Log(IntToStr(Nav.VisibleButtons));"),
              QString());
    // 1023 sets all ten bits, one per letter. 517 is 1 + 4 + 512, which are bits 0, 2 and 9, so
    // buttons 0, 2 and 9 are the ones left visible.
    EXPECT_EQ(log(), (QStringList{"1023", "517"}));
    QString visible;
    for (int i = 0; i < TDBNavigator::kButtons; ++i)
        if (!nav.button(TDBNavigator::Button(i)).isHidden())
            visible += QString::number(i);
    EXPECT_EQ(visible, "029");
}

} // namespace
