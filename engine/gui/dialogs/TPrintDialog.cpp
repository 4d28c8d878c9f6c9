/*
 * Runs Qt's print and page-setup dialogs on one printer shared by both, so settings made in one
 * are on the printer the other opens with. TPrintDialog writes its fields into the printer and
 * dialog. It reads the copies, pages and range back only when the dialog is confirmed.
 */
#include "engine/gui/dialogs/TPrintDialog.h"

#include "engine/runtime/ModalLoop.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace mb {

namespace {

QPrinter* gPrinter = nullptr;

} // namespace

QPrinter& sharedPrinter() {
    if (gPrinter == nullptr) {
        gPrinter = new QPrinter;
        // A post routine deletes the printer as the application object goes. It also resets the
        // pointer, so a later call makes a new printer.
        qAddPostRoutine([] {
            delete gPrinter;
            gPrinter = nullptr;
        });
    }
    return *gPrinter;
}

bool TPrintDialog::Execute() {
    if (!ModalLoop::mayShow(modalName(QString())))
        return false;
    QPrinter& printer = sharedPrinter();
    // A Copies of 0 or less asks for 1 copy.
    printer.setCopyCount(std::max(1, Copies));
    QPrintDialog dialog(&printer);
    dialog.setMinMax(MinPage, MaxPage);
    dialog.setFromTo(FromPage, ToPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, (Options & poPageNums) != 0);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, (Options & poSelection) != 0);
    // Print to file is offered unless poDisablePrintToFile is set; poPrintToFile itself is not
    // read.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, (Options & poDisablePrintToFile) == 0);
    dialog.setPrintRange(PrintRange == prSelection  ? QAbstractPrintDialog::Selection
                         : PrintRange == prPageNums ? QAbstractPrintDialog::PageRange
                                                    : QAbstractPrintDialog::AllPages);
    if (!runDialog(dialog))
        return false;
    Copies = printer.copyCount();
    FromPage = dialog.fromPage();
    ToPage = dialog.toPage();
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection:
        PrintRange = prSelection;
        break;
    case QAbstractPrintDialog::PageRange:
        PrintRange = prPageNums;
        break;
    default:
        PrintRange = prAllPages;
        break;
    }
    return true;
}

bool TPrinterSetupDialog::Execute() {
    if (!ModalLoop::mayShow(modalName(QString())))
        return false;
    QPageSetupDialog dialog(&sharedPrinter());
    return runDialog(dialog);
}

} // namespace mb
