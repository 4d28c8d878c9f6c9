#pragma once

#include "engine/gui/dialogs/TCommonDialog.h"

#include <QStringList>

#include <memory>

class QFileDialog;

namespace mb {

class TStringList;

// The file dialogs (QFileDialog). Filter is "Text|*.txt;*.log|All|*.*"
// (pairs of a caption and masks); FilterIndex counts from 1. Of Options,
// ofAllowMultiSelect, ofFileMustExist and ofOverwritePrompt count; the
// others are ignored. After a confirmed Execute FileName is the (first)
// chosen file and Files every chosen file.
class TOpenDialog : public TCommonDialog {
public:
    enum Option {
        ofOverwritePrompt = 1 << 1,
        ofAllowMultiSelect = 1 << 6,
        ofFileMustExist = 1 << 9,
    };

    TOpenDialog();
    ~TOpenDialog() override;
    bool Execute() override;

    QString FileName;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString Title;
    QString DefaultExt;
    int Options = 0;
    TStringList& Files() const { return *files_; }

    // The Qt name filters of a Filter text.
    static QStringList nameFilters(const QString& filter);

protected:
    virtual bool saving() const { return false; }
    void setUp(QFileDialog& dialog) const;

private:
    std::unique_ptr<TStringList> files_;
};

class TSaveDialog : public TOpenDialog {
protected:
    bool saving() const override { return true; }
};

} // namespace mb
