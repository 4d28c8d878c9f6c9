#pragma once

#include "engine/gui/dialogs/TCommonDialog.h"

class QPrinter;

namespace mb {

// The printer that the print and printer-setup dialogs share, made on
// first use and gone with the application.
QPrinter& sharedPrinter();

// The print dialog (QPrintDialog). PrintRange: prAllPages, prSelection,
// prPageNums; Options: poPrintToFile 1, poPageNums 2 (the page range can be
// chosen), poSelection 4 (the selection can be chosen), poDisablePrintToFile 32.
// A confirmed Execute reads back the copies, the range and its pages.
class TPrintDialog : public TCommonDialog {
public:
    enum Range { prAllPages, prSelection, prPageNums };
    enum Option { poPrintToFile = 1, poPageNums = 2, poSelection = 4, poDisablePrintToFile = 32 };

    bool Execute() override;

    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    int PrintRange = prAllPages;
    int Options = 0;
};

// The page setup of the shared printer (QPageSetupDialog).
class TPrinterSetupDialog : public TCommonDialog {
public:
    bool Execute() override;
};

} // namespace mb
