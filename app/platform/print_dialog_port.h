#pragma once

// The system print dialog, as the host program offers it (it needs the
// widgets the application layer does not link): the user chooses the
// printer, the copies and the paper of a document.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// What the user chose in the print dialog.
struct PrintChoice {
    // The printer's name; empty: the system's default printer.
    QString printer;
    int copies = 1;
    // The paper as CUPS names it ("A4", "Letter"); empty: the printer's own.
    QString paper;
    friend bool operator==(const PrintChoice&, const PrintChoice&) = default;
};

class PrintDialogPort {
public:
    virtual ~PrintDialogPort() = default;
    // Asks for the printer, copies and paper for `documentName`; nothing
    // when the user cancels.
    virtual QCoro::Task<std::optional<PrintChoice>> choose(QString documentName) = 0;
};

} // namespace mervanta
