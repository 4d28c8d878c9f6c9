/*
 * Registers the dialog classes and the message and input functions with the script engine. Each
 * class function builds its HostClass once, on first call, and names its parent: TCommonDialog
 * sits under the component class, and the file and print dialogs sit under TCommonDialog. The open
 * and print classes publish their fields as script properties. TFunctions declares the enum types
 * these use, registers the class table and adds three global functions. All of these calls are
 * routed through callMethod.
 */
#include "engine/gui/dialogs/DialogsModule.h"

#include "engine/gui/dialogs/MessageDialogs.h"
#include "engine/gui/dialogs/TOpenDialog.h"
#include "engine/gui/dialogs/TPrintDialog.h"
#include "engine/modules/ClassTable.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/FrameworkCall.h"
#include "engine/modules/core/TStringList.h"
#include "engine/script/TfsScript.h"

namespace mb {

const HostClass& commonDialogClass() {
    // A function-local static is built on first use. Calling the parent's function inside the
    // initializer makes the parent exist before the child, whatever order the classes are first
    // asked for in.
    static const HostClass c(std::in_place_type<TCommonDialog>, QStringLiteral("TCommonDialog"),
                             &componentClass());
    return c;
}

const HostClass& openDialogClass() {
    // The lambda publishes each field by member pointer under its script name. Files is published
    // as an object of the strings class through the Files() accessor.
    static const HostClass c(std::in_place_type<TOpenDialog>, QStringLiteral("TOpenDialog"),
                             &commonDialogClass(), [](HostClass& h) {
                                 h.publish(QStringLiteral("FileName"), &TOpenDialog::FileName);
                                 h.publish(QStringLiteral("Filter"), &TOpenDialog::Filter);
                                 h.publish(QStringLiteral("FilterIndex"), &TOpenDialog::FilterIndex);
                                 h.publish(QStringLiteral("InitialDir"), &TOpenDialog::InitialDir);
                                 h.publish(QStringLiteral("Title"), &TOpenDialog::Title);
                                 h.publish(QStringLiteral("DefaultExt"), &TOpenDialog::DefaultExt);
                                 // The trailing true appears on both Options properties, whose
                                 // types TFunctions adds with AddEnumSet. It does not appear on
                                 // PrintRange, which is added with AddEnum.
                                 h.publishEnum(QStringLiteral("Options"), QStringLiteral("TOpenOptions"),
                                               &TOpenDialog::Options, true);
                                 h.publishObject(QStringLiteral("Files"), stringsClass(),
                                                 &TOpenDialog::Files);
                             });
    return c;
}

const HostClass& saveDialogClass() {
    // Gets openDialogClass as its parent and publishes nothing of its own. In C++, TSaveDialog
    // differs from TOpenDialog only by saving().
    static const HostClass c(std::in_place_type<TSaveDialog>, QStringLiteral("TSaveDialog"),
                             &openDialogClass());
    return c;
}

const HostClass& printDialogClass() {
    static const HostClass c(std::in_place_type<TPrintDialog>, QStringLiteral("TPrintDialog"),
                             &commonDialogClass(), [](HostClass& h) {
                                 h.publish(QStringLiteral("Copies"), &TPrintDialog::Copies);
                                 h.publish(QStringLiteral("FromPage"), &TPrintDialog::FromPage);
                                 h.publish(QStringLiteral("ToPage"), &TPrintDialog::ToPage);
                                 h.publish(QStringLiteral("MinPage"), &TPrintDialog::MinPage);
                                 h.publish(QStringLiteral("MaxPage"), &TPrintDialog::MaxPage);
                                 h.publishEnum(QStringLiteral("PrintRange"), QStringLiteral("TPrintRange"),
                                               &TPrintDialog::PrintRange);
                                 h.publishEnum(QStringLiteral("Options"),
                                               QStringLiteral("TPrintDialogOptions"), &TPrintDialog::Options,
                                               true);
                             });
    return c;
}

const HostClass& printerSetupDialogClass() {
    static const HostClass c(std::in_place_type<TPrinterSetupDialog>, QStringLiteral("TPrinterSetupDialog"),
                             &commonDialogClass());
    return c;
}

namespace dialogs_rtti {

namespace {

// Execute is the one script method in the table. The derived classes list none, so a script's
// Execute reaches each class's virtual override through this entry.
const ClassMember kCommonDialog[] = {
    method("function Execute: Boolean",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(self<TCommonDialog>(o).Execute()); }),
};

const ClassTable& table() {
    // Each row gives the class, the script name of its parent and its own members. Parents are
    // listed before their children.
    static const ClassTable t({
        {&commonDialogClass, "TComponent", kCommonDialog},
        {&openDialogClass, "TCommonDialog", {}},
        {&saveDialogClass, "TCommonDialog", {}},
        {&printDialogClass, "TCommonDialog", {}},
        {&printerSetupDialogClass, "TCommonDialog", {}},
    });
    return t;
}

// Global functions arrive without a class.
Variant callFunction(const QString& name, BuiltinArgs& a) {
    // Names are matched only in upper case, and an unknown name gives Variant(0). MessageDlg's
    // fourth script argument, HelpCtx, is never read.
    if (name == QLatin1String("MESSAGEDLG"))
        return Variant(MessageDlg(a.get(0).toString(), a.get(1).toInt32(), a.get(2).toInt32()));
    if (name == QLatin1String("INPUTBOX"))
        return Variant(InputBox(a.get(0).toString(), a.get(1).toString(), a.get(2).toString()));
    if (name == QLatin1String("INPUTQUERY")) {
        // Value is a var parameter: its current text is the default. The result is written back to
        // argument 2 either way, since InputQuery leaves value unchanged when it answers false.
        QString value = a.get(2).toString();
        const bool ok = InputQuery(a.get(0).toString(), a.get(1).toString(), value);
        a.set(2, Variant(value));
        return Variant(ok);
    }
    return Variant(0);
}

Variant callMethod(ScriptObject* o, const HostClass* c, const QString& name, BuiltinArgs& a) {
    // A null class marks one of the global functions. Otherwise the table resolves name on class
    // c.
    return frameworkCall(o,
                         [&] { return c == nullptr ? callFunction(name, a) : table().call(o, c, name, a); });
}

} // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    // Counted from 0, ofOverwritePrompt, ofAllowMultiSelect and ofFileMustExist sit at 1, 6 and 9.
    // These match TOpenDialog's bits 1 << 1, 1 << 6 and 1 << 9.
    AScript->AddEnumSet(
        QStringLiteral("TOpenOptions"),
        QStringLiteral("ofReadOnly, ofOverwritePrompt, ofHideReadOnly,ofNoChangeDir, ofShowHelp, "
                       "ofNoValidate, ofAllowMultiSelect,ofExtensionDifferent, ofPathMustExist, "
                       "ofFileMustExist, ofCreatePrompt,ofShareAware, ofNoReadOnlyReturn, "
                       "ofNoTestFileCreate, ofNoNetworkButton,ofNoLongNames, ofOldStyleDialog, "
                       "ofNoDereferenceLinks, ofEnableIncludeNotify,ofEnableSizing"));
    AScript->AddEnum(QStringLiteral("TFileEditStyle"), QStringLiteral("fsEdit, fsComboBox"));
    AScript->AddEnumSet(QStringLiteral("TColorDialogOptions"),
                        QStringLiteral("cdFullOpen, cdPreventFullOpen, cdShowHelp,cdSolidColor, cdAnyColor"));
    AScript->AddEnumSet(
        QStringLiteral("TFontDialogOptions"),
        QStringLiteral("fdAnsiOnly, fdTrueTypeOnly, fdEffects,fdFixedPitchOnly, fdForceFontExist, "
                       "fdNoFaceSel, fdNoOEMFonts,fdNoSimulations, fdNoSizeSel, fdNoStyleSel,  "
                       "fdNoVectorFonts,fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, "
                       "fdApplyButton"));
    AScript->AddEnum(QStringLiteral("TFontDialogDevice"), QStringLiteral("fdScreen, fdPrinter, fdBoth"));
    AScript->AddEnum(QStringLiteral("TPrintRange"), QStringLiteral("prAllPages, prSelection, prPageNums"));
    // poPrintToFile at position 0 and poDisablePrintToFile at 5 correspond to
    // TPrintDialog::Option's 1 and 32.
    AScript->AddEnumSet(QStringLiteral("TPrintDialogOptions"),
                        QStringLiteral("poPrintToFile, poPageNums, poSelection,poWarning, poHelp, "
                                       "poDisablePrintToFile"));
    // Ordinals 0 to 4 are the dlgType values that captionOf and iconOf switch on; mtCustom takes
    // their default case.
    AScript->AddEnum(QStringLiteral("TMsgDlgType"),
                     QStringLiteral("mtCustom, mtInformation, mtWarning, mtError, mtConfirmation"));
    // mbNone holds position 0, so mbOk corresponds to bit 2 and mbIgnore to bit 128, the bits
    // kButtons tests.
    AScript->AddEnumSet(QStringLiteral("TMsgDlgButtons"),
                        QStringLiteral("mbNone, mbOk, mbCancel, mbYes, mbNo, mbAbort, mbRetry, mbIgnore"));
    // The dispatchers are built from callMethod alone. Both the table and the three global
    // functions below are registered with them.
    const ModuleDispatchers d(callMethod, {}, {});
    table().registerInto(AScript, d);
    for (const char* function :
         {"function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
          "HelpCtx: Longint): Integer",
          "function InputBox(ACaption, APrompt, ADefault: string): string",
          "function InputQuery(ACaption, APrompt: string; var Value: string): Boolean"})
        AScript->AddMethod(QString::fromLatin1(function), d.method, QStringLiteral("ctOther"), QString());
}

} // namespace dialogs_rtti

} // namespace mb
