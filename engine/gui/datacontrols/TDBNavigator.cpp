/*
 * Builds one button per Button value, in order, each click running BtnClick under guarded.
 * BtnClick maps the button to the data set's navigation or edit call. refresh enables each button
 * from the data set's state, so after a data change only the buttons that can act are enabled.
 * SetVisibleButtons hides buttons bit by bit.
 */
#include "engine/gui/datacontrols/TDBNavigator.h"

#include "engine/gui/dialogs/MessageDialogs.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TDataSource.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

namespace mb {

namespace {

// A button's caption and tooltip; kFaces is indexed by Button.
struct Face {
    const char* caption;
    const char* hint;
};

const Face kFaces[TDBNavigator::kButtons] = {
    {"|\u25C0", "First record"}, {"\u25C0", "Prior record"}, {"\u25B6", "Next record"},
    {"\u25B6|", "Last record"},  {"+", "Insert record"},     {"\u2212", "Delete record"},
    {"\u25B2", "Edit record"},   {"\u2713", "Post edit"},    {"\u2717", "Cancel edit"},
    {"\u21BB", "Refresh data"},
};

constexpr int kConfirmation = 4; // mtConfirmation
constexpr int kOkCancel = 2 | 4; // mbOk, mbCancel
constexpr int kOk = 1;           // mrOk

} // namespace

TDBNavigator::TDBNavigator() : DataControl(new QWidget) {
    auto* row = new QHBoxLayout(widget());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kFaces[i].caption), widget());
        b->setToolTip(QString::fromLatin1(kFaces[i].hint));
        b->setMinimumWidth(28);
        row->addWidget(b);
        buttons_[static_cast<std::size_t>(i)] = b;
        // i is captured by value, so each lambda keeps its own button's index.
        QObject::connect(b, &QPushButton::clicked, [this, i] { guarded([&] { BtnClick(Button(i)); }); });
    }
    show();
}

void TDBNavigator::SetVisibleButtons(int bits) {
    // Bits above kAllButtons are dropped. For example, 0b101 shows First and Next only.
    visibleButtons_ = bits & kAllButtons;
    for (int i = 0; i < kButtons; ++i)
        buttons_[static_cast<std::size_t>(i)]->setVisible((visibleButtons_ & (1 << i)) != 0);
}

void TDBNavigator::BtnClick(Button b) {
    TDataSet* ds = link().dataSet();
    // Without an open data set nothing happens, Refresh included.
    if (ds == nullptr || !ds->Active())
        return;
    switch (b) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    case nbInsert:
        ds->Insert();
        break;
    case nbDelete: {
        // While the question waits, handlers may free the navigator or the data set.
        const std::weak_ptr<bool> alive = aliveToken();
        // Anything but OK, or a navigator freed while the question waited, leaves the record.
        if (MessageDlg(QStringLiteral("Delete record?"), kConfirmation, kOkCancel) != kOk || alive.expired())
            break;
        // The data set is looked up again, because ds may no longer be the linked one or may be
        // gone.
        if (TDataSet* now = link().dataSet(); now != nullptr && now->Active())
            now->Delete();
        break;
    }
    case nbEdit:
        ds->Edit();
        break;
    case nbPost:
        ds->Post();
        break;
    case nbCancel:
        ds->Cancel();
        break;
    case nbRefresh:
        // Refresh notifies the source's links again rather than reloading the data set.
        if (TDataSource* source = DataSource())
            source->notifyLinks();
        break;
    }
}

void TDBNavigator::refresh() {
    TDataSet* ds = link().dataSet();
    const bool active = ds != nullptr && ds->Active();
    // Edit and Insert count as editing; any other state of an open data set counts as browsing.
    const bool editing = active && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
    const bool browsing = active && !editing;
    const bool empty = !active || ds->IsEmpty();
    const bool canBack = active && !ds->Bof();
    const bool canForward = active && !ds->Eof();
    // The order follows Button. For example, an open, non-empty data set that is browsing, with
    // Bof true and Eof false, enables Next, Last, Insert, Delete, Edit and Refresh, and disables
    // First, Prior, Post and Cancel.
    const bool enabled[kButtons] = {canBack, canBack,          canForward,         canForward,
                                    active,  active && !empty, browsing && !empty, editing,
                                    editing, browsing};
    for (int i = 0; i < kButtons; ++i)
        buttons_[static_cast<std::size_t>(i)]->setEnabled(enabled[i]);
}

} // namespace mb
