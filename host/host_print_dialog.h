#pragma once

// The system print dialog (QtPrintSupport, which needs the widgets the host
// program has): the user chooses the printer, the copies and the paper of a
// PDF attachment; the document itself is sent unchanged by the print
// backend.

#include "app/platform/print_dialog_port.h"

class HostPrintDialog : public mervanta::PrintDialogPort {
public:
    QCoro::Task<std::optional<mervanta::PrintChoice>> choose(QString documentName) override;
};
