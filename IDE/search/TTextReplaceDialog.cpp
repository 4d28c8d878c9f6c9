/*
 * Extends the search dialog with a second editable box for the replacement text, placed in row 1
 * of the inherited grid under the search row. Its getters, setters and state transfer call the
 * base versions first, then handle the replacement text and its history the same way as the search
 * text. On OK both texts go to the top of their lists before the dialog closes.
 */
#include "IDE/search/TTextReplaceDialog.h"

#include "IDE/search/SearchState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace mb {

TTextReplaceDialog::TTextReplaceDialog(QWidget* parent) : TTextSearchDialog(parent) {
    setWindowTitle(QStringLiteral("Replace text"));
    setObjectName(QStringLiteral("TTextReplaceDialog"));
    cbReplaceText = newTextBox(this, "cbReplaceText");
    auto* replaceLabel = new QLabel(QStringLiteral("&Replace with:"), this);
    replaceLabel->setBuddy(cbReplaceText);
    textRows->addWidget(replaceLabel, 1, 0);
    // Column 1 stretches in the base grid, so this box widens with the search box above it.
    textRows->addWidget(cbReplaceText, 1, 1);
    // Tab goes from the search text to the replacement, then to the options.
    setTabOrder(cbSearchText, cbReplaceText);
    // The base constructor has already chained the other widgets; these two calls put the
    // replacement box between the search box and the first option.
    setTabOrder(cbReplaceText, cbSearchCaseSensitive);
}

QString TTextReplaceDialog::ReplaceText() const {
    return cbReplaceText->currentText();
}
void TTextReplaceDialog::setReplaceText(const QString& value) {
    cbReplaceText->setCurrentText(value);
}
QString TTextReplaceDialog::ReplaceTextHistory() const {
    return historyOf(cbReplaceText);
}
void TTextReplaceDialog::setReplaceTextHistory(const QString& value) {
    setHistoryOf(cbReplaceText, value);
}

void TTextReplaceDialog::setValues(const SearchState& state) {
    TTextSearchDialog::setValues(state);
    setReplaceTextHistory(state.replaceHistory);
    // setHistoryOf keeps the text already in the edit line across its clear, and the state's text
    // then replaces it.
    setReplaceText(state.replaceText);
}

void TTextReplaceDialog::takeValues(SearchState& state) const {
    TTextSearchDialog::takeValues(state);
    state.replaceText = ReplaceText();
    // Read after accept has run, this history already holds the replacement just confirmed.
    state.replaceHistory = ReplaceTextHistory();
}

void TTextReplaceDialog::accept() {
    rememberText(cbSearchText);
    rememberText(cbReplaceText);
    // QDialog::accept is called directly and not the base accept, which would remember the search
    // text a second time.
    QDialog::accept();
}

} // namespace mb
