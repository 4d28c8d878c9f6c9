#pragma once

// The dialogs class module: the open, save, print and printer-setup dialogs
// and the message and input boxes.

#include "engine/modules/TfsRTTIModule.h"

namespace mb {

class HostClass;

const HostClass& commonDialogClass(); // TCommonDialog
const HostClass& openDialogClass();   // TOpenDialog: FileName, Filter, FilterIndex, InitialDir, Title,
                                      // DefaultExt, Options, Files
const HostClass& saveDialogClass();   // TSaveDialog: as TOpenDialog
const HostClass&
printDialogClass(); // TPrintDialog: Copies, FromPage, ToPage, MinPage, MaxPage, PrintRange, Options
const HostClass& printerSetupDialogClass(); // TPrinterSetupDialog

namespace dialogs_rtti {

class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace dialogs_rtti

} // namespace mb
