/*
 * Builds the search dialog: an editable combo box for the text in a grid that a subclass can
 * extend, four option check boxes, a forward/backward radio pair, and OK/Cancel. Each option is
 * read and written straight on its widget, and setValues and takeValues move the whole set between
 * the widgets and a SearchState. A combo box's history is its item list, turned into one string
 * and back by the history helpers. accept first moves the typed text to the top of the list, so
 * takeValues called after exec sees the new entry.
 */
#include "IDE/search/TTextSearchDialog.h"

#include "IDE/core/SearchHistory.h"
#include "IDE/search/SearchState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mb {

namespace {

// The box is owned by parent, and its object name lets it be found by name.
QCheckBox* newCheckBox(const char* caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

QComboBox* TTextSearchDialog::newTextBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // With NoInsert, pressing Enter does not add the typed text to the list; only rememberText
    // changes the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The 28 characters set the box's minimum width, not a limit on the text.
    box->setMinimumContentsLength(28);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

TTextSearchDialog::TTextSearchDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Search Text"));
    setObjectName(QStringLiteral("TTextSearchDialog"));

    textRows = new QGridLayout;
    cbSearchText = newTextBox(this, "cbSearchText");
    auto* searchLabel = new QLabel(QStringLiteral("&Search for:"), this);
    searchLabel->setBuddy(cbSearchText);
    textRows->addWidget(searchLabel, 0, 0);
    textRows->addWidget(cbSearchText, 0, 1);
    // Column 1 takes all extra width, so the text boxes widen and the labels keep theirs.
    textRows->setColumnStretch(1, 1);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    cbSearchCaseSensitive = newCheckBox("C&ase sensitivity", "cbSearchCaseSensitive", options);
    cbSearchWholeWords = newCheckBox("&Whole words only", "cbSearchWholeWords", options);
    cbSearchFromCursor = newCheckBox("Search from &caret", "cbSearchFromCursor", options);
    cbSearchSelectedOnly = newCheckBox("&Selected text only", "cbSearchSelectedOnly", options);
    auto* optionRows = new QVBoxLayout(options);
    for (QCheckBox* box :
         {cbSearchCaseSensitive, cbSearchWholeWords, cbSearchFromCursor, cbSearchSelectedOnly})
        optionRows->addWidget(box);
    optionRows->addStretch();

    rgSearchDirection = new QGroupBox(QStringLiteral("Direction"), this);
    rgSearchDirection->setObjectName(QStringLiteral("rgSearchDirection"));
    rbForward = new QRadioButton(QStringLiteral("&Forward"), rgSearchDirection);
    rbBackward = new QRadioButton(QStringLiteral("&Backward"), rgSearchDirection);
    // Both buttons have the group box as parent, so Qt's auto-exclusion keeps exactly one checked;
    // Forward is the start.
    rbForward->setChecked(true);
    auto* directionRows = new QVBoxLayout(rgSearchDirection);
    directionRows->addWidget(rbForward);
    directionRows->addWidget(rbBackward);
    directionRows->addStretch();

    auto* groups = new QHBoxLayout;
    groups->addWidget(options, 1);
    groups->addWidget(rgSearchDirection);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    // Enter in the dialog triggers OK; the text boxes' buttons do not compete for it.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRows);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // A fixed dialog frame: the size its contents need, not resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TTextSearchDialog::SearchBackwards() const {
    return rbBackward->isChecked();
}
// The other button is checked rather than this one unchecked, because a checked auto-exclusive
// radio button cannot be unchecked directly.
void TTextSearchDialog::setSearchBackwards(bool value) {
    (value ? rbBackward : rbForward)->setChecked(true);
}
bool TTextSearchDialog::SearchCaseSensitive() const {
    return cbSearchCaseSensitive->isChecked();
}
void TTextSearchDialog::setSearchCaseSensitive(bool value) {
    cbSearchCaseSensitive->setChecked(value);
}
bool TTextSearchDialog::SearchFromCursor() const {
    return cbSearchFromCursor->isChecked();
}
void TTextSearchDialog::setSearchFromCursor(bool value) {
    cbSearchFromCursor->setChecked(value);
}
bool TTextSearchDialog::SearchInSelectionOnly() const {
    return cbSearchSelectedOnly->isChecked();
}
void TTextSearchDialog::setSearchInSelectionOnly(bool value) {
    cbSearchSelectedOnly->setChecked(value);
}
bool TTextSearchDialog::SearchWholeWords() const {
    return cbSearchWholeWords->isChecked();
}
void TTextSearchDialog::setSearchWholeWords(bool value) {
    cbSearchWholeWords->setChecked(value);
}
QString TTextSearchDialog::SearchText() const {
    return cbSearchText->currentText();
}
void TTextSearchDialog::setSearchText(const QString& value) {
    cbSearchText->setCurrentText(value);
}
QString TTextSearchDialog::SearchTextHistory() const {
    return historyOf(cbSearchText);
}
void TTextSearchDialog::setSearchTextHistory(const QString& value) {
    setHistoryOf(cbSearchText, value);
}

QString TTextSearchDialog::historyOf(const QComboBox* box) {
    // Items are taken from index 0, so the top of the list comes first in the joined string.
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return joinSearchHistory(items);
}

void TTextSearchDialog::setHistoryOf(QComboBox* box, const QString& history) {
    // clear also empties the edit line, so the text being edited is saved here and put back after
    // the new items.
    const QString text = box->currentText();
    box->clear();
    box->addItems(splitSearchHistory(history));
    box->setCurrentText(text);
}

void TTextSearchDialog::rememberText(QComboBox* box) {
    const QString text = box->currentText();
    // An empty text is never remembered, and the list is left unchanged.
    if (text.isEmpty())
        return;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // The items are copied out, reordered by rememberSearchText, and written back; the edit text
    // is restored as in setHistoryOf.
    rememberSearchText(items, text);
    box->clear();
    box->addItems(items);
    box->setCurrentText(text);
}

void TTextSearchDialog::setValues(const SearchState& state) {
    setSearchBackwards(state.backwards);
    setSearchCaseSensitive(state.caseSensitive);
    setSearchFromCursor(state.fromCaret);
    setSearchInSelectionOnly(state.selectionOnly);
    // The history is set before the text, so the box ends showing the state's text over the new
    // list.
    setSearchTextHistory(state.searchHistory);
    setSearchText(state.searchText);
    setSearchWholeWords(state.wholeWords);
}

void TTextSearchDialog::takeValues(SearchState& state) const {
    state.backwards = SearchBackwards();
    state.caseSensitive = SearchCaseSensitive();
    state.fromCaret = SearchFromCursor();
    state.selectionOnly = SearchInSelectionOnly();
    state.wholeWords = SearchWholeWords();
    state.searchText = SearchText();
    // After an accepted exec this history already has the confirmed text at its top.
    state.searchHistory = SearchTextHistory();
}

void TTextSearchDialog::accept() {
    // This must come before QDialog::accept ends exec, so that a caller reading takeValues
    // afterwards gets the updated list.
    rememberText(cbSearchText);
    QDialog::accept();
}

} // namespace mb
