#include "host/host_print_dialog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <qcoro/qcorosignal.h>

#include <memory>

QCoro::Task<std::optional<mervanta::PrintChoice>> HostPrintDialog::choose(QString documentName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    auto dialog = std::make_unique<QPrintDialog>(printer.get());
    dialog->setWindowTitle(documentName);
    // The bytes go to a printer as they are: no file output, no page ranges.
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    mervanta::PrintChoice choice;
    choice.printer = printer->printerName();
    choice.copies = printer->copyCount();
    choice.paper = printer->pageLayout().pageSize().key();
    co_return choice;
}
