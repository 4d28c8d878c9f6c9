// A handler that the user's change runs may free the very control the user
// is working in.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/TDBComboBox.h"
#include "engine/gui/datacontrols/TDBListBox.h"
#include "engine/items/TfsCustomVariable.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

using namespace dctest;

namespace {

// Checks that a data control freed by a script handler, in the middle of the user change that ran
// that handler, does not break the change. scriptObject fetches the object held in a named script
// variable, giving null when the name is unknown or the object is of another class. The test
// watches both widgets through QPointer, which turns null once its widget is destroyed. That tells
// immediate deletion apart from deletion that waits until the combo's reaction is over.
template <class T> T* scriptObject(guitest::GuiScript& s, const char* name) {
    mb::TfsCustomVariable* v = s.script.Find(QString::fromLatin1(name));
    return v != nullptr ? dynamic_cast<T*>(v->GetValue().toObject()) : nullptr;
}

TEST_F(DataControls, AControlFreedByTheHandlerOfTheUsersChangeGoesQuietly) {
    // While the script runs, the user types into the combo box; the data
    // set's AfterEdit handler frees the combo and the list box.
    const char* decls = "var C: TDBComboBox; L: TDBListBox;\n"
                        "procedure Gone(DataSet: TDataSet);\n"
                        "begin\n"
                        "  Log('editing ' + DataSet.FieldByName('Name').AsString);\n"
                        "  C.Free; L.Free;\n"
                        "end;\n";
    QPointer<QWidget> comboWidget, listWidget;
    // Run at Fire('type'), once C and L exist, so their widgets are caught before the handler
    // frees them.
    auto type = [&] {
        auto* combo = scriptObject<mb::TDBComboBox>(*script, "C");
        ASSERT_NE(combo, nullptr);
        comboWidget = combo->widget();
        listWidget = scriptObject<mb::TDBListBox>(*script, "L")->widget();
        QTest::keyClicks(combo->combo().lineEdit(), "x");
    };
    EXPECT_EQ(run("C := TDBComboBox.Create(nil); C.DataSource := Src; C.DataField := 'Kind';\n"
                  "L := TDBListBox.Create(nil); L.DataSource := Src; L.DataField := 'Name';\n"
                  "DS.AfterEdit := 'Gone';\n"
                  "Fire('type', nil);\n"
                  "Log('typed');",
                  decls, type),
              QString());
    EXPECT_EQ(log(), (QStringList{"editing apple", "typed"}));
    // The edit that the typing started stays open, even though the control that started it was
    // freed.
    EXPECT_EQ(ds->State(), mb::DataSetState::Edit);
    EXPECT_TRUE(listWidget.isNull()) << "a control freed outside its own reaction goes at once";
    EXPECT_FALSE(comboWidget.isNull());
    EXPECT_TRUE(comboWidget->isHidden());
    // Delivers the pending deferred deletions now; until then the combo's widget was only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(comboWidget.isNull()) << "the combo's widget goes when its reaction is done";
}

} // namespace
