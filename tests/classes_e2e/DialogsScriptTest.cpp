// Dialogs and message boxes from a script in console mode: each is answered
// Cancel at once, with a warning line that names it.
#include "library_e2e/ScriptRun.h"

using namespace libe2e;

namespace {

TEST_F(LibraryScript, DialogsAreCancelledOnTheConsole) {
    const QByteArray body = "  D := TOpenDialog.Create(nil);\n"
                            "  D.Title := 'Pick a file';\n"
                            "  D.FileName := 'kept.txt';\n"
                            "  Log(B(D.Execute) + ' ' + D.FileName);\n"
                            "  D.Free;\n"
                            "  P := TPrinterSetupDialog.Create(nil);\n"
                            "  Log(B(P.Execute));\n"
                            "  P.Free;\n"
                            "  Log(IntToStr(MessageDlg('Overwrite?', mtConfirmation, mbYes + mbNo, 0)));\n"
                            "  Log(InputBox('Server', 'Address', 'localhost'));\n"
                            "  S := 'old';\n"
                            "  Log(B(InputQuery('Login', 'User', S)) + ' ' + S);\n"
                            "  M := TPopupMenu.Create(nil);\n"
                            "  M.Popup(0, 0);\n"
                            "  M.Free;\n"
                            "  ShowMessage('shown as a line');\n";
    const QStringList got =
        lines(withHelpers("var D: TOpenDialog; P: TPrinterSetupDialog; M: TPopupMenu; S: string;\n", body));
    EXPECT_EQ(
        got, (QStringList{"Console mode: \"Pick a file\" cancelled", "F kept.txt",
                          "Console mode: \"TPrinterSetupDialog.Execute\" cancelled", "F",
                          "Console mode: \"MessageDlg\" cancelled", "2", "Console mode: \"Server\" cancelled",
                          "localhost", "Console mode: \"Login\" cancelled", "F old",
                          "Console mode: \"TPopupMenu.Popup\" cancelled", "shown as a line"}));
}

TEST_F(LibraryScript, ScriptObjectsLeftBehindAreFreedAtTheEnd) {
    // A pop-up menu the script never frees, and a framework object tree:
    // the run ends cleanly (a sanitizer build would see anything left).
    const QStringList got =
        lines(withHelpers("var M: TPopupMenu; O: TFmxObject;\n", "  M := TPopupMenu.Create(nil);\n"
                                                                 "  O := TFmxObject.Create(M);\n"
                                                                 "  O.Parent := M;\n"
                                                                 "  Log(IntToStr(O.Index));\n"));
    EXPECT_EQ(got, QStringList{"0"});
}

} // namespace
