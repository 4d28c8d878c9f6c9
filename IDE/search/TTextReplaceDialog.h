#pragma once

#include "IDE/search/TTextSearchDialog.h"

namespace mb {

// "Replace text": the search dialog with the replacement and its history.
class TTextReplaceDialog final : public TTextSearchDialog {
    Q_OBJECT
public:
    explicit TTextReplaceDialog(QWidget* parent = nullptr);

    QString ReplaceText() const;
    void setReplaceText(const QString& value);
    QString ReplaceTextHistory() const;
    void setReplaceTextHistory(const QString& value);

    void setValues(const SearchState& state) override;
    void takeValues(SearchState& state) const override;

    void accept() override;

private:
    QComboBox* cbReplaceText;
};

} // namespace mb
