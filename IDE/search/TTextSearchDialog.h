#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;

namespace mb {

struct SearchState;

// "Search Text": the text to find with its history, the options and the
// direction. On OK the text goes to the top of its history.
class TTextSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTextSearchDialog(QWidget* parent = nullptr);

    bool SearchBackwards() const;
    void setSearchBackwards(bool value);
    bool SearchCaseSensitive() const;
    void setSearchCaseSensitive(bool value);
    bool SearchFromCursor() const;
    void setSearchFromCursor(bool value);
    bool SearchInSelectionOnly() const;
    void setSearchInSelectionOnly(bool value);
    bool SearchWholeWords() const;
    void setSearchWholeWords(bool value);
    QString SearchText() const;
    void setSearchText(const QString& value);
    // The first ten entries of the list joined by CR LF; setting replaces the list.
    QString SearchTextHistory() const;
    void setSearchTextHistory(const QString& value);

    // Fills the dialog from the shared search state, and stores what was chosen back.
    virtual void setValues(const SearchState& state);
    virtual void takeValues(SearchState& state) const;

    void accept() override;

protected:
    // Puts an OK'd text at the top of the box's list.
    static void rememberText(QComboBox* box);
    static QString historyOf(const QComboBox* box);
    static void setHistoryOf(QComboBox* box, const QString& history);
    static QComboBox* newTextBox(QWidget* parent, const char* name);

    // The rows of labelled text boxes; the replace dialog adds its own.
    QGridLayout* textRows;
    QComboBox* cbSearchText;
    QCheckBox* cbSearchCaseSensitive;
    QCheckBox* cbSearchWholeWords;
    QCheckBox* cbSearchFromCursor;
    QCheckBox* cbSearchSelectedOnly;
    QGroupBox* rgSearchDirection;
    QRadioButton* rbForward;
    QRadioButton* rbBackward;
};

} // namespace mb
