// The controls on a screen: a window with a navigator, a grid and a few
// one-field controls. With MB_LOOK_DIR set the window stays up a moment and
// its picture and the screen's are saved there (datacontrols.png, screen.png) for a person to look at.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/TDBCheckBox.h"
#include "engine/gui/datacontrols/TDBEdit.h"
#include "engine/gui/datacontrols/TDBGrid.h"
#include "engine/gui/datacontrols/TDBLookupComboBox.h"
#include "engine/gui/datacontrols/TDBNavigator.h"
#include "engine/gui/datacontrols/TDBRadioGroup.h"
#include "engine/modules/core/TStringList.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <set>

using namespace dctest;

namespace {

// The number of colours in a part of a picture.
int colours(const QImage& image, const QRect& part) {
    std::set<QRgb> seen;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST_F(DataControls, AWindowOfControlsShowsTheRecords) {
    // The window goes last: the controls take their widgets out of it.
    QWidget window;
    mb::TDBNavigator nav;
    mb::TDBGrid grid;
    mb::TDBEdit name;
    mb::TDBCheckBox fresh;
    mb::TDBRadioGroup kind;
    for (mb::DataControl* c : std::initializer_list<mb::DataControl*>{&nav, &grid, &name, &fresh, &kind})
        c->SetDataSource(&src);
    name.SetDataField(QStringLiteral("Name"));
    fresh.SetDataField(QStringLiteral("Fresh"));
    kind.SetDataField(QStringLiteral("Kind"));
    kind.Items().SetCommaText(QStringLiteral("pome,berry,drupe"));
    fresh.box().setText(QStringLiteral("Fresh"));
    ds->Next();

    window.setWindowTitle(QStringLiteral("Data controls"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(nav.widget());
    column->addWidget(grid.widget());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), name.widget());
    form->addRow(QString(), fresh.widget());
    form->addRow(QStringLiteral("Kind"), kind.widget());
    column->addLayout(form);
    window.resize(520, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The grid shows its titles and the current record's row is selected.
    const QImage picture = window.grab().toImage();
    const QRect header = grid.view().horizontalHeader()->geometry().translated(grid.widget()->pos());
    EXPECT_GT(
        colours(picture, header.translated(grid.view().viewport()->pos().x(), 0).intersected(picture.rect())),
        2)
        << "the titles are drawn";
    EXPECT_EQ(grid.view().currentIndex().row(), 1);
    EXPECT_TRUE(grid.view().selectionModel()->isRowSelected(1, {}) ||
                grid.view().selectionModel()->isSelected(grid.view().currentIndex()));
    EXPECT_EQ(kind.ItemIndex(), 1);

    if (const QString dir = qEnvironmentVariable("MB_LOOK_DIR"); !dir.isEmpty()) {
        const QDeadlineTimer until(1500);
        while (!until.hasExpired())
            QTest::qWait(50);
        window.grab().save(QDir(dir).filePath(QStringLiteral("datacontrols.png")));
        // And the whole screen as the display shows it.
        window.screen()->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("screen.png")));
    }
}

} // namespace
