#pragma once

#include <QString>

namespace mb {

// The message and input boxes of the dialogs module. Under the console
// policy each answers Cancel at once: MessageDlg mrCancel, InputBox the
// default text, InputQuery False with the value unchanged.

// DlgType: mtCustom 0 (no icon), mtInformation 1, mtWarning 2, mtError 3,
// mtConfirmation 4. Buttons: the bits of mbOk 2, mbCancel 4, mbYes 8, mbNo 16,
// mbAbort 32, mbRetry 64, mbIgnore 128 (mbNone 1 stands for no button; a
// set without a button shows OK). The result is the pressed button's mr
// code: mrOk 1, mrCancel 2, mrAbort 3, mrRetry 4, mrIgnore 5, mrYes 6, mrNo 7.
int MessageDlg(const QString& msg, int dlgType, int buttons);
QString InputBox(const QString& caption, const QString& prompt, const QString& def);
// True when confirmed; value then holds the text entered.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

} // namespace mb
